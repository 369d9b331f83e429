// The settings writer on the set-ups an operator's machine has: a file that can be replaced
// whole, and the ones where only a write into the file keeps what it is (a folder the user may
// not write, a hard-linked file, a file of another user). Cases that need another user run in a
// child process that has become that user; they need root to start, and are skipped without it.

#include "common/atomic_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "support/folder_entries.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// Users and groups that own nothing on the system: the test gives them its files.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;
constexpr uid_t kThirdUser = 65533;
constexpr gid_t kSharedGroup = 65532;

struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

bool root() {
    return ::geteuid() == 0;
}

// What a save in a child process came to.
enum Outcome : int { Saved = 0, Refused = 1, OtherException = 2, NotThatUser = 3, Crashed = 4 };

// Saves `bytes` into `file` in a child process, as `who` when given, with the file size limit
// `limit` (bytes) when given; a write past the limit fails as on a full disk.
Outcome save(const fs::path& file, const std::string& bytes,
             const std::optional<Identity>& who = std::nullopt,
             std::optional<rlim_t> limit = std::nullopt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{*limit, *limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        if (who && (::setgroups(who->groups.size(), who->groups.data()) != 0 ||
                    ::setresgid(who->gid, who->gid, who->gid) != 0 ||
                    ::setresuid(who->uid, who->uid, who->uid) != 0)) {
            ::_exit(NotThatUser);
        }
        try {
            replace_file_atomically(file, bytes);
            ::_exit(Saved);
        } catch (const FileError&) {
            ::_exit(Refused);
        } catch (...) {
            ::_exit(OtherException);
        }
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return Crashed;
    }
    return static_cast<Outcome>(WEXITSTATUS(status));
}

struct stat stat_of(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st;
}

// The test's folder, which other users may enter, with a `sub` folder for the case.
struct CaseFolder {
    CaseFolder() {
        ::chmod(temp.path().c_str(), 0755);
        fs::create_directory(path);
    }
    TempFolder temp;
    fs::path path = temp.path() / "sub";
};

TEST(AtomicFile, ASingleFileIsReplacedWholeWithItsMode) {
    CaseFolder folder;
    const fs::path file = folder.path / "cfg.ini";
    folder.temp.write("sub/cfg.ini", "[SOME]\nitx=400\n");
    ::chmod(file.c_str(), 0604);
    const struct stat before = stat_of(file);

    ASSERT_EQ(save(file, "[SOME]\nitx=200\n"), Saved);

    const struct stat after = stat_of(file);
    EXPECT_EQ(folder.temp.read("sub/cfg.ini"), "[SOME]\nitx=200\n");
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"cfg.ini"});
}

// Each set-up where a renamed file would change more than the contents: the bytes go into the
// file itself, which keeps its inode, links, owner and group.
TEST(AtomicFile, WritesIntoTheFileWhereReplacingItWouldChangeMore) {
    struct Case {
        std::string name;
        bool needs_root;
        // Shapes the folder and the file; returns who saves.
        std::function<std::optional<Identity>(const fs::path& folder, const fs::path& file)> setup;
    };
    const std::vector<Case> cases = {
        {"a hard-linked file", false,
         [](const fs::path& folder, const fs::path& file) -> std::optional<Identity> {
             fs::create_hard_link(file, folder / "twin.ini");
             return std::nullopt;
         }},
        {"a folder the user may not write", false,
         [](const fs::path& folder, const fs::path& file) -> std::optional<Identity> {
             if (!root()) {
                 ::chmod(folder.c_str(), 0555);
                 return std::nullopt;
             }
             // The folder is root's; the file is the other user's, who saves.
             EXPECT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
             return Identity{kOtherUser, kOtherGroup, {}};
         }},
        {"another user's file, writable through a shared group", true,
         [](const fs::path& folder, const fs::path& file) -> std::optional<Identity> {
             ::chmod(folder.c_str(), 0777);
             EXPECT_EQ(::chown(file.c_str(), kOtherUser, kSharedGroup), 0);
             ::chmod(file.c_str(), 0664);
             return Identity{kThirdUser, kThirdUser, {kSharedGroup}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root()) {
            std::cout << "[  SKIPPED ] " << c.name
                      << ": only root can give a file to another user\n";
            continue;
        }
        CaseFolder folder;
        const fs::path file = folder.path / "cfg.ini";
        folder.temp.write("sub/cfg.ini", "[SOME]\nitx=400\n");
        const struct stat before = stat_of(file);
        const std::optional<Identity> who = c.setup(folder.path, file);
        const struct stat shaped = stat_of(file);

        ASSERT_EQ(save(file, "[SOME]\nitx=200\nity=300\n", who), Saved);

        const struct stat after = stat_of(file);
        EXPECT_EQ(folder.temp.read("sub/cfg.ini"), "[SOME]\nitx=200\nity=300\n");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, shaped.st_nlink);
        EXPECT_EQ(after.st_uid, shaped.st_uid);
        EXPECT_EQ(after.st_gid, shaped.st_gid);
        EXPECT_EQ(after.st_mode, shaped.st_mode);
        for (const std::string& name : folder_entries(folder.path)) {
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
        if (fs::exists(folder.path / "twin.ini")) {
            EXPECT_EQ(folder.temp.read("sub/twin.ini"), "[SOME]\nitx=200\nity=300\n");
        }
        ::chmod(folder.path.c_str(), 0755);
    }
}

// The direct port channel needs root; the operator saves as himself afterwards.
TEST(AtomicFile, ASaveAsRootKeepsTheOwnerSoTheUserCanSaveAgain) {
    if (!root()) {
        GTEST_SKIP() << "only root can save a file that belongs to another user";
    }
    CaseFolder folder;
    const fs::path file = folder.path / "cfg.ini";
    folder.temp.write("sub/cfg.ini", "[SOME]\nitx=400\n");
    ASSERT_EQ(::chown(folder.path.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
    ::chmod(file.c_str(), 0640);

    ASSERT_EQ(save(file, "[SOME]\nitx=200\n"), Saved);
    const struct stat after_root = stat_of(file);
    EXPECT_EQ(after_root.st_uid, kOtherUser);
    EXPECT_EQ(after_root.st_gid, kOtherGroup);
    EXPECT_EQ(after_root.st_mode & 07777, 0640u);

    ASSERT_EQ(save(file, "[SOME]\nitx=300\n", Identity{kOtherUser, kOtherGroup, {}}), Saved);
    EXPECT_EQ(folder.temp.read("sub/cfg.ini"), "[SOME]\nitx=300\n");
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"cfg.ini"});
}

// A full disk part-way through the save, on both roads: the old contents stay, and nothing else.
TEST(AtomicFile, AFailedWriteLeavesTheOldContents) {
    const std::string old = "[SOME]\nitx=400\n";
    const std::string large(64 * 1024, 'x');
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written into the file" : "replaced by a renamed file");
        CaseFolder folder;
        const fs::path file = folder.path / "cfg.ini";
        folder.temp.write("sub/cfg.ini", old);
        if (linked) {
            fs::create_hard_link(file, folder.path / "twin.ini");
        }

        EXPECT_EQ(save(file, large, std::nullopt, 8 * 1024), Refused);

        EXPECT_EQ(folder.temp.read("sub/cfg.ini"), old);
        EXPECT_EQ(folder_entries(folder.path),
                  linked ? (std::vector<std::string>{"cfg.ini", "twin.ini"})
                         : std::vector<std::string>{"cfg.ini"});
    }
}

TEST(AtomicFile, AFileThatMayNotBeWrittenIsLeftAsItIs) {
    CaseFolder folder;
    const fs::path file = folder.path / "cfg.ini";
    folder.temp.write("sub/cfg.ini", "[SOME]\nitx=400\n");
    std::optional<Identity> who;
    if (root()) {
        // Root's file, in a folder everyone may write: the other user could rename over it.
        ::chmod(folder.path.c_str(), 0777);
        who = Identity{kOtherUser, kOtherGroup, {}};
    } else {
        ::chmod(file.c_str(), 0444);
    }

    EXPECT_EQ(save(file, "[SOME]\nitx=200\n", who), Refused);

    EXPECT_EQ(folder.temp.read("sub/cfg.ini"), "[SOME]\nitx=400\n");
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"cfg.ini"});
}

// The streamed file of a long writer takes a name only at its end: before that the folder shows
// nothing new, and naming it gives a fresh temporary name beside the target that then replaces it.
TEST(UnnamedFile, HasNoNameUntilItIsNamedAndRenamedIntoPlace) {
    TempFolder temp;
    const fs::path target = temp.path() / "port.log";
    temp.write("port.log", "old\n");
    fs::path temporary;
    const int fd = create_unnamed_beside(target, temporary);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    if (!temporary.empty()) {
        ::close(fd);
        fs::remove(temporary);
        GTEST_SKIP() << "this file system has no unnamed files";
    }
    ASSERT_EQ(::write(fd, "new\n", 4), 4);
    EXPECT_EQ(folder_entries(temp.path()), std::vector<std::string>{"port.log"});

    ASSERT_TRUE(name_unnamed_beside(fd, target, temporary)) << std::strerror(errno);
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    EXPECT_EQ(temporary.filename().string().rfind(".port.log.tmp-", 0), 0u) << temporary;
    EXPECT_EQ(folder_entries(temp.path()),
              (std::vector<std::string>{temporary.filename().string(), "port.log"}));
    EXPECT_EQ(temp.read("port.log"), "old\n");
    ASSERT_EQ(::close(fd), 0);
    ASSERT_EQ(::rename(temporary.c_str(), target.c_str()), 0);
    EXPECT_EQ(temp.read("port.log"), "new\n");
    EXPECT_EQ(folder_entries(temp.path()), std::vector<std::string>{"port.log"});
}

}  // namespace
}  // namespace mirtak
