// What only a POSIX system has: permission bits and symbolic links that a write keeps, pipes and
// devices in place of a profile, and another user's protected file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/ini_file.h"
#include "support/folder_entries.h"
#include "support/ini_key_write.h"
#include "support/temp_folder.h"
#include "support/unprivileged_child.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST(IniFileTest, WriteKeepsPermissionsAndFollowsASymbolicLink) {
    TempFolder dir;
    const fs::path real = dir.path() / "machine.ini";
    const fs::path link = dir.path() / "cfg.ini";
    dir.write("machine.ini", "[SOME]\nitx=400\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, link);

    write_ini_key(link, "SOME", "itx", "200");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(dir.read("machine.ini"), "[SOME]\nitx=200\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"cfg.ini", "machine.ini"}));
}

// A profile that is a pipe would hold the start-up for ever, and one that leads to /dev/zero would
// fill the memory: each is refused at once, as a job file is, and left as it was.
TEST(IniFileTest, AProfileThatIsNoRegularFileIsRefusedAtOnce) {
    TempFolder dir;
    const fs::path pipe = dir.path() / "cfg.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path zero = dir.path() / "rez.ini";
    fs::create_symlink("/dev/zero", zero);
    for (const fs::path& file : {pipe, zero}) {
        try {
            read_ini_file(file);
            ADD_FAILURE() << file << " was read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("это не обычный файл"), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(write_ini_key(file, "SOME", "itx", "1"), FileError) << file;
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(zero));
}

TEST(IniFileTest, AWriteProtectedProfileIsNotReplaced) {
    TempFolder dir;
    const fs::path cfg = dir.write("cfg.ini", "[SOME]\nitx=400\n");
    fs::permissions(cfg, fs::perms::owner_read);
    give_to_unprivileged_user(dir.path());
    give_to_unprivileged_user(cfg);
    const int result = in_unprivileged_child([&] {
        try {
            write_ini_key(cfg, "SOME", "itx", "200");
            return 1;  // saved
        } catch (const FileError&) {
            return 0;
        }
    });
    EXPECT_EQ(result, 0) << "1: the protected profile was saved";
    EXPECT_EQ(dir.read("cfg.ini"), "[SOME]\nitx=400\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
}

}  // namespace
}  // namespace mirtak
