/*
 * Checks the command-line parser on argument lists held in memory, and the check of a folder
 * option against a real temporary folder. The parser tests build a CommandLine from one shared
 * option table, call parse and then read the answers from the same object. An empty string from
 * parse or folder_option_fault means no fault; other text is the complaint itself.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace mirtak {
namespace {

// The true in an entry marks an option that takes a value; real-time lacks it, so --real-time=1 is
// a fault.
CommandLine console_like(bool options_first = true) {
    return CommandLine({{{"h", "help"}}, {{"real-time"}}, {{"dir"}, true}, {{"set"}, true}},
                       options_first);
}

TEST(CommandLineTest, AFaultyCommandLineIsToldInTheProgramsWords) {
    // Short options are checked letter by letter: in -hx the h is known, so the complaint names -x
    // alone.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--dir", "a", "--set", "x=1"}, ""},
        {{"--frob", "--dir"}, "unknown option --frob"},
        {{"-hx"}, "unknown option -x"},
        {{"--set", "x=1", "--dir"}, "--dir needs a value"},
        {{"--real-time=1", "--dir", "a"}, "--real-time takes no value"},
        {{"-h=1"}, "--help takes no value"},
        {{"--dir", "--frob"}, ""},  // a value, whatever it looks like
    };
    for (const auto& c : cases) {
        CommandLine line = console_like();
        EXPECT_EQ(line.parse(c.args, "unknown option"), c.error) << c.args.front();
    }
}

TEST(CommandLineTest, ValuesComeBackInOrderAndByteForByte) {
    CommandLine line = console_like();
    // FF E9 is not valid UTF-8, so a parser that decoded its arguments would spoil this value.
    const std::string latin1_name = "\xff\xe9.dxf";
    const std::string russian = "\xd0\x9f\xd1\x83\xd1\x81\xd0\xba";  // "Пуск" in UTF-8
    ASSERT_EQ(line.parse({"--set", "a=1", "--dir", latin1_name, "--set=b=" + russian, "--dir", "d",
                          "--set", "a=2"},
                         "unknown option"),
              "");
    // Only the first equals sign after --set splits name from value; the second stays in the
    // value.
    EXPECT_EQ(line.values("set"), (std::vector<std::string>{"a=1", "b=" + russian, "a=2"}));
    EXPECT_EQ(line.values("dir"), (std::vector<std::string>{latin1_name, "d"}));
    EXPECT_EQ(line.last_value("dir"), "d");
    EXPECT_FALSE(line.last_value("real-time"));
    EXPECT_FALSE(line.is_set("help"));
}

// The console's actions follow its options: from the first word that is not an option on, every
// argument is an action's, dashes or not.
TEST(CommandLineTest, OptionsFirstLeavesEverythingAfterThemPositional) {
    const std::vector<std::string> args = {"--real-time", "wait", "-1", "--dir", "x", "-h"};
    CommandLine first = console_like();
    ASSERT_EQ(first.parse(args, "unknown option"), "");
    EXPECT_EQ(first.positional(), (std::vector<std::string>{"wait", "-1", "--dir", "x", "-h"}));
    EXPECT_FALSE(first.is_set("dir"));
    // Without options_first, parsing goes on past wait and stops at -1 as an unknown option.
    CommandLine anywhere = console_like(false);
    EXPECT_EQ(anywhere.parse(args, "unknown argument"), "unknown argument -1");
}

TEST(CommandLineTest, AFolderOptionMustNameAFolder) {
    const TempFolder dir;
    dir.write("cfg.ini", "");
    // This path is never created, while cfg.ini exists as a plain file, so the two complaints are
    // told apart.
    const std::string gone = (dir.path() / "gone").string();
    const std::string file = (dir.path() / "cfg.ini").string();
    EXPECT_EQ(folder_option_fault("--dir", std::nullopt), "");
    EXPECT_EQ(folder_option_fault("--dir", dir.path().string()), "");
    EXPECT_EQ(folder_option_fault("--dir", gone), "--dir " + gone + ": no such folder");
    EXPECT_EQ(folder_option_fault("--dir", file), "--dir " + file + ": not a folder");
}

}  // namespace
}  // namespace mirtak
