/*
 * Checks the command line at two levels. Argument lists go straight to the parser, whose error
 * text and options are compared. The built program is then run through a shell with the display
 * variables removed and its output sent to a file in a temporary folder, so that the exit status
 * and the first words printed can be compared.
 */
#include "ui/cnc_options.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace mirtak {
namespace {

TEST(CncOptionsTest, OptionsAndFaultsOfTheWindowsCommandLine) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--port", "serial"}, "unknown port channel serial"},
        {{"--frob"}, "unknown argument --frob"},
        {{"job.dxf", "--dir", "a", "board.gbr"}, "one FILE at most: board.gbr"},
        {{"--dxf"}, "--dxf needs a value"},
        {{"--version=1"}, "--version takes no value"},
        {{"--base", "0xE010"}, "--base is for --port direct"},
        {{"--port", "ppdev", "--base", "0xE010"}, "--base is for --port direct"},
        {{"--port", "direct", "--base", "0x60"},
         "--base takes an I/O address from 0x100 to 0xFFFD such as 0xE010, not 0x60"},
    };
    for (const auto& c : cases) {
        // The whole message is compared, so a change of wording in the parser must be made in the
        // table too.
        EXPECT_EQ(parse_cnc_options(c.args).error, c.error) << c.args.front();
    }
    // Mixes both spellings, "--port ppdev" and "--port=sim", and gives the port twice: the later
    // one wins, hence Sim below.
    const ParsedCncOptions parsed = parse_cnc_options(
        {"--dxf", "a.dxf", "--port", "ppdev", "--dir", "d", "--port-log", "p.log", "--port=sim"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.port, PortChoice::Sim);
    EXPECT_EQ(parsed.options.dir, "d");
    EXPECT_EQ(parsed.options.port_log, "p.log");
    EXPECT_EQ(parsed.options.dxf, "a.dxf");
    EXPECT_FALSE(parsed.options.help || parsed.options.version || parsed.options.inline_motion);
    EXPECT_EQ(parsed.options.file, std::nullopt);
    EXPECT_TRUE(parse_cnc_options({"--inline-motion"}).options.inline_motion);
    // A file manager's "open with" gives the file last, and a name with a dash after "--".
    EXPECT_EQ(parse_cnc_options({"--port", "sim", "job.dxf"}).options.file, "job.dxf");
    EXPECT_EQ(parse_cnc_options({"--", "-job.dxf"}).options.file, "-job.dxf");
    EXPECT_FALSE(parsed.options.direct_base);
    // The base comes before its port here and is still accepted, so whether the two fit can only
    // be judged once the later arguments are known. "$D000" is hexadecimal like "0xD000".
    const ParsedCncOptions card = parse_cnc_options({"--base=$D000", "--port", "direct"});
    ASSERT_EQ(card.error, "");
    EXPECT_EQ(card.options.direct_base, 0xD000);
}

// Help and version need no display: the program prints and exits before it opens a window.
TEST(CncOptionsTest, HelpAndVersionPrintAndExitWithZero) {
    const TempFolder dir;
    const struct {
        std::string option;
        std::string starts;
    } cases[] = {{"--help", "usage: mirtak-cnc "},
                 {"-h", "usage: mirtak-cnc "},
                 {"--version", std::string("mirtak-cnc ") + MIRTAK_VERSION + "\n"}};
    for (const auto& c : cases) {
        const std::string out = (dir.path() / "out.txt").string();
        // The single quotes keep a path with spaces as one word for the shell; a path holding a
        // single quote itself would break the command.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                    std::string(MIRTAK_CNC_PATH) + "' " + c.option + " >'" + out +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.option;
        // rfind with position 0 can match only at the start: it gives 0 when the output begins
        // with the text and npos otherwise, so whatever follows is left open.
        EXPECT_EQ(dir.read("out.txt").rfind(c.starts, 0), 0u)
            << c.option << ": " << dir.read("out.txt");
    }
}

// A settings folder that is not there is refused before anything starts, display or not, rather
// than run on the form's defaults.
TEST(CncOptionsTest, ASettingsFolderThatIsNotThereExitsWithTwo) {
    const TempFolder dir;
    dir.write("cfg.ini", "[SOME]\n");
    // Two ways to have no folder: a path where nothing exists, and one that exists but is a plain
    // file.
    for (const std::string& folder :
         {(dir.path() / "gone").string(), (dir.path() / "cfg.ini").string()}) {
        const std::string err = (dir.path() / "err.txt").string();
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                    std::string(MIRTAK_CNC_PATH) + "' --dir '" + folder + "' 2>'" +
                                    err + "'";
        const int status = std::system(command.c_str());
        // WEXITSTATUS means something only after a normal exit, so this has to hold before the
        // code 2 is read.
        ASSERT_TRUE(WIFEXITED(status)) << folder;
        EXPECT_EQ(WEXITSTATUS(status), 2) << folder;
        EXPECT_EQ(dir.read("err.txt").rfind("mirtak-cnc: --dir " + folder + ": no", 0), 0u)
            << dir.read("err.txt");
    }
}

}  // namespace
}  // namespace mirtak
