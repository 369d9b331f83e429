// What only Windows has: the read-only attribute, files another program holds open so that they
// cannot be replaced, and attributes a replaced file keeps.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/ini_file.h"
#include "support/folder_entries.h"
#include "support/ini_key_write.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST(IniFileWindows, AReadOnlyProfileIsNotReplaced) {
    TempFolder dir;
    const fs::path cfg = dir.write("cfg.ini", "[SOME]\nitx=400\n");
    ASSERT_NE(SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_THROW(write_ini_key(cfg, "SOME", "itx", "200"), FileError);
    EXPECT_EQ(dir.read("cfg.ini"), "[SOME]\nitx=400\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
    SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program that has the file open for reading and writing, but not for deleting, keeps it
// from being replaced: the bytes then go into the file itself.
TEST(IniFileWindows, AProfileHeldOpenIsWrittenInPlace) {
    TempFolder dir;
    const fs::path cfg = dir.write("cfg.ini", "[SOME]\r\nitx=400\r\nxstep=5\r\n");
    const HANDLE other = CreateFileW(cfg.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    write_ini_key(cfg, "SOME", "itx", "20");
    // The other program's handle reads the new text: it is still the same file.
    char seen[64] = {};
    DWORD got = 0;
    EXPECT_NE(ReadFile(other, seen, sizeof seen, &got, nullptr), 0);
    CloseHandle(other);
    EXPECT_EQ(std::string(seen, got), "[SOME]\r\nitx=20\r\nxstep=5\r\n");
    EXPECT_EQ(dir.read("cfg.ini"), "[SOME]\r\nitx=20\r\nxstep=5\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
}

TEST(IniFileWindows, AReplacedProfileKeepsItsHiddenAttribute) {
    TempFolder dir;
    const fs::path cfg = dir.write("cfg.ini", "[SOME]\nitx=400\n");
    ASSERT_NE(SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    write_ini_key(cfg, "SOME", "itx", "200");
    EXPECT_EQ(dir.read("cfg.ini"), "[SOME]\nitx=200\n");
    EXPECT_NE(GetFileAttributesW(cfg.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
}

}  // namespace
}  // namespace mirtak
