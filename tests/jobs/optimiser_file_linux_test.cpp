// An input that another user may not read, tried from an unprivileged child.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "jobs/optimiser.h"
#include "support/folder_entries.h"
#include "support/temp_folder.h"
#include "support/unprivileged_child.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST(OptimiserFileLinux, AnUnreadableInputGivesPermissionDenied) {
    TempFolder dir;
    const fs::path input = dir.write("part.dxf", "EOF\n");
    fs::permissions(input, fs::perms::none);
    // The permission bits do not hold root back, so the attempt is made by an ordinary user.
    // Owning the folder and the file, that user is stopped only by the file's empty permissions.
    give_to_unprivileged_user(dir.path());
    give_to_unprivileged_user(input);
    const std::string expected =
        "Не удаётся открыть файл «" + input.string() + "»: Permission denied";
    // The outcome travels back as a number, since a failed expectation inside the child would not
    // reach this process.
    const int result = in_unprivileged_child([&] {
        try {
            optimise_dxf_file(input, dir.path() / "part+.dxf");
            return 1;  // the file was read
        } catch (const FileError& e) {
            return e.what() == expected ? 0 : 2;
        }
    });
    EXPECT_EQ(result, 0) << "1: the file was read; 2: another message than " << expected;
    // The failed attempt must not leave part+.dxf behind.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"part.dxf"});
}

}  // namespace
}  // namespace mirtak
