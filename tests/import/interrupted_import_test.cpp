// An import ended while it writes leaves nothing in its output folder: the file being written has
// no name there until it is complete, so that not even SIGKILL leaves it behind, and a named
// temporary file (where the file system has no unnamed ones) is removed by the termination
// signals before they end the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "import/temporary_cleanup.h"
#include "support/folder_entries.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// Whether a descriptor of process `pid` names a file in `folder`: the importer writes there.
bool writes_into(pid_t pid, const fs::path& folder) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (!ec && target.string().rfind(folder.string() + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

// Runs mirtak-import on `input` into `out`, sends `signal` once it writes there, and returns how
// it ended (the wait status).
int import_and_signal(const fs::path& input, const fs::path& out, int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string out_dir = out.string();
        const std::string file = input.string();
        ::freopen("/dev/null", "w", stdout);
        ::execl(MIRTAK_IMPORT_PATH, MIRTAK_IMPORT_PATH, out_dir.c_str(), file.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writes_into(child, out)) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            ADD_FAILURE() << "the import ended before it wrote";
            return status;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "the import never wrote";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signal);
    ::waitpid(child, &status, 0);
    return status;
}

TEST(InterruptedImport, LeavesNoFileInTheOutputFolder) {
    if (std::string_view(MIRTAK_IMPORT_PATH).empty()) {
        GTEST_SKIP() << "built without the mirtak-import command";
    }
    // A panel of 2000 × 2000 copies of five strokes: a few seconds of writing.
    std::string panel = "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.1*%\n%SRX2000Y2000I1J1*%\nD10*\n";
    for (int k = 0; k < 5; ++k) {
        panel += "X0Y" + std::to_string(k * 100000) + "D02*\nX500000D01*\n";
    }
    panel += "%SR*%\nM02*\n";
    for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
        TempFolder folder;
        const fs::path input = folder.write("panel.gbr", panel);
        const fs::path out = folder.path() / "out";
        const int status = import_and_signal(input, out, signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(folder_entries(out), std::vector<std::string>{}) << signal;
    }
}

// Where only a named temporary file can be made, the termination signals remove it before they end
// the process by their default action; a file forgotten (renamed into place) stays.
TEST(InterruptedImport, ATerminationSignalRemovesTheNamedTemporaryFiles) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempFolder folder;
        const fs::path temporary = folder.write(".out.gbr.tmp-abcdef", "half a file");
        const fs::path finished = folder.write("done.gbr", "a whole file");
        const pid_t child = ::fork();
        if (child == 0) {
            remember_temporary(temporary);
            forget_temporary(remember_temporary(finished));
            remove_temporaries_on_termination_signals();
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"done.gbr"}) << signal;
    }
}

}  // namespace
}  // namespace mirtak
