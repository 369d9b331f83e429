#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "core/config_folder.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// The permission bits of a folder, as the system keeps them.
mode_t mode_of(const fs::path& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    return st.st_mode & 07777;
}

// The settings may name the user's own files: the folders the program makes for them are the
// user's alone, whatever the umask lets through, as the XDG rules ask; a configuration home that
// exists keeps the permissions the user gave it.
TEST(ConfigFolderLinux, TheFoldersItMakesAreTheUsersAlone) {
    TempFolder root;
    fs::create_directories(root.path() / "share" / "machine");
    root.write("share/machine/cfg.ini", "[SOME]\n");
    const mode_t umask_before = ::umask(0);
    const fs::path fresh_home = root.path() / "fresh";
    const fs::path made = choose_config_folder(
        std::nullopt, ConfigPlaces{root.path() / "bin", std::nullopt, fresh_home.string(),
                                   root.path() / "share/machine"});
    fs::create_directories(root.path() / "kept" / ".config");
    fs::permissions(root.path() / "kept" / ".config", fs::perms(0755));
    const fs::path beside_kept = choose_config_folder(
        std::nullopt, ConfigPlaces{root.path() / "bin", std::nullopt,
                                   (root.path() / "kept").string(), root.path() / "share/machine"});
    ::umask(umask_before);

    EXPECT_EQ(made, fresh_home / ".config" / "mirtak-cnc");
    EXPECT_EQ(mode_of(fresh_home / ".config"), 0700U);
    EXPECT_EQ(mode_of(made), 0700U);
    EXPECT_TRUE(fs::exists(made / "cfg.ini"));
    EXPECT_EQ(mode_of(root.path() / "kept" / ".config"), 0755U);
    EXPECT_EQ(mode_of(beside_kept), 0700U);
}

}  // namespace
}  // namespace mirtak
