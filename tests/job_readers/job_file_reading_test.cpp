#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform_error.h"
#include "job_readers/line_reader.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

using Lines = std::vector<std::string>;

// Each way a job file can fail to be read: a status when there is nothing to read, else the text
// the operator is shown. The lines before a failure are handed out, none after it; a stop request
// is asked before each line is read, so a stop ends the pass before a bad line is reached.
TEST(ReadFileLines, TellsEachWayAJobFileCannotBeRead) {
    const TempFolder dir;
    const std::filesystem::path job = dir.write("job.gbr", "a\r\nb\n");
    const std::filesystem::path too_long =
        dir.write("long.gbr", "a\n" + std::string(LineReader::kMaxLineBytes + 1, 'x') + "\nc\n");
    const std::filesystem::path fifo = dir.path() / "fifo.gbr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path dangling = dir.path() / "dangling.gbr";
    std::filesystem::create_symlink(dir.path() / "gone.gbr", dangling);
    const std::string no_regular_file = "»: это не обычный файл";
    const struct {
        std::string name;
        std::filesystem::path path;
        std::size_t stop_after;  // lines; 0: no stop request
        ReadStatus status;       // when no error is expected
        std::string error;
        Lines lines;
    } cases[] = {
        {"whole file", job, 0, ReadStatus::completed, "", {"a", "b"}},
        {"stopped", job, 1, ReadStatus::stopped, "", {"a"}},
        {"no such file", dir.path() / "none.gbr", 0, ReadStatus::missing_file, "", {}},
        {"folder",
         dir.path(),
         0,
         {},
         "Не удаётся открыть файл «" + dir.path().string() + no_regular_file,
         {}},
        {"dangling link", dangling, 0, ReadStatus::missing_file, "", {}},
        {"FIFO", fifo, 0, {}, "Не удаётся открыть файл «" + fifo.string() + no_regular_file, {}},
        {"device", "/dev/zero", 0, {}, "Не удаётся открыть файл «/dev/zero" + no_regular_file, {}},
        {"line too long",
         too_long,
         0,
         {},
         "Строка 2 файла «" + too_long.string() +
             "» длиннее 8 МБ: это не файл задания, чтение прервано",
         {"a"}},
        {"stopped before the long line", too_long, 1, ReadStatus::stopped, "", {"a"}},
        {"read error",
         "/proc/self/mem",
         0,
         {},
         "Ошибка чтения файла «/proc/self/mem»: " + std::generic_category().message(EIO),
         {}},
    };
    for (const auto& c : cases) {
        Lines seen;
        const StopRequest stop = [&] { return c.stop_after != 0 && seen.size() == c.stop_after; };
        try {
            const ReadStatus status = read_file_lines(
                c.path, [&](std::string_view line) { seen.emplace_back(line); }, stop);
            EXPECT_EQ(c.error, "") << c.name << ": no error";
            EXPECT_EQ(status, c.status) << c.name;
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.error) << c.name;
        }
        EXPECT_EQ(seen, c.lines) << c.name;
    }
}

}  // namespace
}  // namespace mirtak
