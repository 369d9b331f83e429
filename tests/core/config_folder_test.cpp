#include "core/config_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// An installed copy's surroundings in a temporary folder: bin/ with the executable, the sample
// machine folder in share/, and a home with a configuration folder of its own.
class Installed {
  public:
    Installed() {
        fs::create_directories(bin());
        fs::create_directories(sample());
        fs::create_directories(home());
        root_.write("share/mirtak-cnc/machine/cfg.ini", "[SOME]\nitx=400\n");
        root_.write("share/mirtak-cnc/machine/rez.ini", "[rez]\nsped=10\n");
    }
    fs::path bin() const { return root_.path() / "bin"; }
    fs::path sample() const { return root_.path() / "share" / "mirtak-cnc" / "machine"; }
    fs::path home() const { return root_.path() / "home"; }
    void write(const fs::path& name, const std::string& bytes) const { root_.write(name, bytes); }
    std::string read(const fs::path& file) const { return root_.read(file); }

    ConfigPlaces places(std::optional<std::string> xdg) const {
        return ConfigPlaces{bin(), std::move(xdg), home().string(), sample()};
    }

  private:
    TempFolder root_;
};

TEST(ConfigFolder, TheNamedFolderThenAPortableCopyThenTheUsersConfigurationHome) {
    struct Case {
        const char* what;
        std::optional<std::string> named;
        bool portable;  // a cfg.ini beside the executable
        std::optional<std::string> xdg;
        std::string expected;  // from the temporary root
    };
    Installed root;
    const std::string xdg = (root.home() / "xdg").string();
    // The second case has both a portable cfg.ini and XDG_CONFIG_HOME, so it shows that the
    // portable copy comes first. An empty or relative XDG_CONFIG_HOME counts as unset and gives
    // home/.config.
    const std::vector<Case> cases = {
        {"--dir wins over a portable copy", "/srv/machine", true, std::nullopt, "/srv/machine"},
        {"a portable copy", std::nullopt, true, xdg, "bin"},
        {"installed, no XDG_CONFIG_HOME", std::nullopt, false, std::nullopt,
         "home/.config/mirtak-cnc"},
        {"installed, XDG_CONFIG_HOME", std::nullopt, false, xdg, "home/xdg/mirtak-cnc"},
        {"installed, empty XDG_CONFIG_HOME", std::nullopt, false, "", "home/.config/mirtak-cnc"},
        {"installed, relative XDG_CONFIG_HOME", std::nullopt, false, "xdg",
         "home/.config/mirtak-cnc"},
    };
    for (const Case& c : cases) {
        // The cases share one tree, so a cfg.ini left by a portable case would make the next
        // installed case answer bin. Removing an absent file is no error.
        fs::remove(root.bin() / "cfg.ini");
        if (c.portable) {
            root.write("bin/cfg.ini", "[SOME]\n");
        }
        const fs::path chosen = choose_config_folder(c.named, root.places(c.xdg));
        // A named folder is expected back as given, though nothing here creates it; the other
        // answers are relative to the root, the parent of bin.
        const fs::path expected =
            c.named ? fs::path(c.expected) : root.bin().parent_path() / c.expected;
        EXPECT_EQ(chosen, expected) << c.what;
    }
}

// The user's folder is made at first need with the sample's files; later the user's own files
// stay as they are, and a sample that is missing leaves an empty folder (the program's defaults).
TEST(ConfigFolder, TheUsersFolderIsSeededFromTheSampleOnlyWhenItIsNew) {
    Installed root;
    const fs::path folder = choose_config_folder(std::nullopt, root.places(std::nullopt));
    ASSERT_EQ(folder, root.home() / ".config" / "mirtak-cnc");
    EXPECT_EQ(root.read("home/.config/mirtak-cnc/cfg.ini"), "[SOME]\nitx=400\n");
    EXPECT_EQ(root.read("home/.config/mirtak-cnc/rez.ini"), "[rez]\nsped=10\n");

    // One file is edited and one deleted: as the folder now exists, the second call must neither
    // restore itx=400 nor bring rez.ini back.
    root.write("home/.config/mirtak-cnc/cfg.ini", "[SOME]\nitx=200\n");
    fs::remove(folder / "rez.ini");
    EXPECT_EQ(choose_config_folder(std::nullopt, root.places(std::nullopt)), folder);
    EXPECT_EQ(root.read("home/.config/mirtak-cnc/cfg.ini"), "[SOME]\nitx=200\n");
    EXPECT_FALSE(fs::exists(folder / "rez.ini"));

    // Another XDG_CONFIG_HOME is needed to get a folder that does not exist yet; the one seeded
    // above already holds a file.
    ConfigPlaces no_sample = root.places((root.home() / "other").string());
    no_sample.sample_folder = root.home() / "missing";
    const fs::path empty = choose_config_folder(std::nullopt, no_sample);
    EXPECT_TRUE(fs::is_directory(empty));
    EXPECT_TRUE(fs::is_empty(empty));
}

// The sample names its job files from the folder that holds it, share/mirtak-cnc, so that they
// read from the repository too; the user's copy names the installed examples wherever the program
// starts, and leaves alone what the installation does not hold and what is named in full.
TEST(ConfigFolder, TheSeededJobFilesNameTheInstalledExamples) {
    Installed root;
    fs::create_directories(root.bin().parent_path() / "share" / "mirtak-cnc" / "examples");
    root.write("share/mirtak-cnc/examples/drawing.dxf", "0\nEOF\n");
    const std::string sample =
        "[rez]\r\nsped=10\r\nfile_dxf=examples/drawing.dxf\r\nfile_gbr=examples/board.gbr\r\n"
        "program=examples/drawing.dxf\r\n";
    root.write("share/mirtak-cnc/machine/rez.ini", sample);
    const fs::path examples = root.bin().parent_path() / "share" / "mirtak-cnc" / "examples";
    const fs::path folder = choose_config_folder(std::nullopt, root.places(std::nullopt));
    EXPECT_EQ(root.read("home/.config/mirtak-cnc/rez.ini"),
              "[rez]\r\nsped=10\r\nfile_dxf=" + (examples / "drawing.dxf").string() +
                  "\r\nfile_gbr=examples/board.gbr\r\nprogram=examples/drawing.dxf\r\n");
    EXPECT_EQ(root.read("share/mirtak-cnc/machine/rez.ini"), sample);

    // A folder the user already has is theirs, relative names and all.
    const std::string users = "[rez]\nfile_dxf=examples/drawing.dxf\n";
    root.write("home/.config/mirtak-cnc/rez.ini", users);
    EXPECT_EQ(choose_config_folder(std::nullopt, root.places(std::nullopt)), folder);
    EXPECT_EQ(root.read("home/.config/mirtak-cnc/rez.ini"), users);
}

TEST(ConfigFolder, WithoutAnyHomeTheExecutablesFolderServes) {
    Installed root;
    ConfigPlaces places = root.places(std::nullopt);
    // bin holds no cfg.ini in this tree, so the answer comes from the last fallback, not from the
    // portable rule.
    places.home = std::nullopt;
    EXPECT_EQ(choose_config_folder(std::nullopt, places), root.bin());
}

}  // namespace
}  // namespace mirtak
