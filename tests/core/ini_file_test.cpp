/*
 * Checks INI profiles at two levels: IniDocument works on a text held in memory, while
 * read_ini_file and write_ini_key work on a file in a folder. The in-memory tests run tables of
 * cases through lookup and set(), comparing the whole text afterwards as well as the value. The
 * file tests start from a fresh TempFolder, then compare the bytes on disk and list the folder, so
 * a leftover temporary file fails them too.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "support/folder_entries.h"
#include "support/ini_key_write.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// `expected` tells an absent key from an empty one: std::nullopt when the section has no such key,
// "" when the line is there with nothing after '='.
struct ReadCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniDocumentTest, ReadsKeysAsProfileFilesDo) {
    const ReadCase cases[] = {
        {"plain", "[SOME]\nitx=200\n", "SOME", "itx", "200"},
        {"section and key ignore letter case", "[Some]\nITX=200\n", "sOmE", "iTx", "200"},
        {"blanks around names and value", "  [ SOME ]  \n  itx  =  0,05  \n", "SOME", "itx",
         "0,05"},
        {"CR LF line ends", "[SOME]\r\nitx=200\r\n", "SOME", "itx", "200"},
        {"last line without line end", "[SOME]\r\nitx=200", "SOME", "itx", "200"},
        {"key with a slash", "[SOME]\nst/dir=1\n", "SOME", "st/dir", "1"},
        {"empty value is present", "[rez]\nsped=\n", "rez", "sped", ""},
        {"value keeps its inner '='", "[a]\nk=x=y\n", "a", "k", "x=y"},
        {"first of two keys", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        {"first of two sections", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1"},
        {"key of another section", "[a]\nk=1\n[b]\nj=2\n", "b", "k", std::nullopt},
        {"key before any section", "k=1\n[a]\nj=2\n", "a", "k", std::nullopt},
        {"comment line", "[a]\n; k=1\n", "a", "k", std::nullopt},
        {"missing section", "[a]\nk=1\n", "b", "k", std::nullopt},
        {"byte order mark before the first section", "\xEF\xBB\xBF[rez]\npero=5\n", "rez", "pero",
         "5"},
        {"UTF-8 value", "[rez]\nsped=абв\n", "rez", "sped", "абв"},
    };
    for (const ReadCase& c : cases) {
        const IniDocument doc(c.text);
        EXPECT_EQ(doc.value(c.section, c.key), c.expected) << c.what;
        // Parsing must not normalise anything: the byte order mark, CR LF, blanks and a missing
        // last line end all come back as they went in.
        EXPECT_EQ(doc.text(), c.text) << c.what;
    }
    // The default stands in only for an absent key; "k=" is present, so its empty value wins over
    // "dflt".
    EXPECT_EQ(IniDocument("[a]\n").read_string("a", "k", "dflt"), "dflt");
    EXPECT_EQ(IniDocument("[a]\nk=\n").read_string("a", "k", "dflt"), "");
}

// `after` is the complete text expected, so a change to any other line fails the case.
struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(IniDocumentTest, WriteChangesOnlyTheKeysLine) {
    // A replaced value takes everything after '=', blanks included: "itx = 400 " becomes "itx
    // =0,05". An added line follows the line ends already in use: "[a]\r\nx=1" first gets its
    // missing CR LF, then "y=2\r\n".
    const WriteCase cases[] = {
        {"in place, other lines, comments and CR LF kept",
         "; machine\r\n[SOME]\r\nItx=400\r\nst/dir=0\r\n", "some", "ITX", "200",
         "; machine\r\n[SOME]\r\nItx=200\r\nst/dir=0\r\n"},
        {"the key's text up to '=' is kept", "[SOME]\nitx = 400 \nx=1\n", "SOME", "itx", "0,05",
         "[SOME]\nitx =0,05\nx=1\n"},
        {"key with a slash", "[SOME]\nst/dir=0\n", "SOME", "ST/DIR", "1", "[SOME]\nst/dir=1\n"},
        {"only the key of its own section", "[a]\nk=1\n[b]\nk=2\n", "b", "K", "3",
         "[a]\nk=1\n[b]\nk=3\n"},
        {"new key after the section's last line, before blank lines", "[a]\nx=1\n\n[b]\ny=2\n", "a",
         "z", "3", "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {"new key in an empty section", "[a]\n[b]\n", "a", "z", "3", "[a]\nz=3\n[b]\n"},
        {"new key in the last section, CR LF", "[a]\r\nx=1\r\n", "A", "y", "2",
         "[a]\r\nx=1\r\ny=2\r\n"},
        {"new key after a last line without line end", "[a]\r\nx=1", "a", "y", "2",
         "[a]\r\nx=1\r\ny=2\r\n"},
        {"new section at the end", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
        {"new section after a last line without line end", "[a]\nx=1", "b", "y", "2",
         "[a]\nx=1\n[b]\ny=2\n"},
        {"empty text", "", "rez", "sped", "2", "[rez]\nsped=2\n"},
        {"empty value", "[rez]\nsped=2\n", "rez", "sped", "", "[rez]\nsped=\n"},
        {"UTF-8 value", "[rez]\nsped=2\n", "rez", "sped", "два", "[rez]\nsped=два\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[rez]\npero=1\n", "rez", "pero", "5",
         "\xEF\xBB\xBF[rez]\npero=5\n"},
    };
    for (const WriteCase& c : cases) {
        IniDocument doc(c.before);
        doc.set(c.section, c.key, c.value);
        EXPECT_EQ(doc.text(), c.after) << c.what;
        // The lookup must find the value just set, which also proves that an emptied key still
        // counts as present.
        EXPECT_EQ(doc.value(c.section, c.key), std::string(c.value)) << c.what;
    }
}

TEST(IniDocumentTest, RefusesWhatWouldBreakTheLineStructure) {
    IniDocument doc("[rez]\nsped=2\n");
    // Written as it is, this value would end its line and start a section [SOME]. A bad value is a
    // FileError, while a bad section or key name is std::invalid_argument.
    EXPECT_THROW(doc.set("rez", "sped", "1\n[SOME]"), FileError);
    // "sp=ed=1" would read back as key "sp" with the value "ed=1", since the first '=' ends the
    // key.
    EXPECT_THROW(doc.set("rez", "sp=ed", "1"), std::invalid_argument);
    EXPECT_THROW(doc.set("rez", "", "1"), std::invalid_argument);
    EXPECT_THROW(doc.set("re]z", "sped", "1"), std::invalid_argument);
    // One document takes all four refused calls, so each must throw before it alters the text.
    EXPECT_EQ(doc.text(), "[rez]\nsped=2\n");
}

TEST(IniFileTest, WriteCreatesAMissingFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "rez.ini";
    // A missing file reads as an empty document, not as an error.
    EXPECT_EQ(read_ini_file(file).text(), "");
    write_ini_key(file, "rez", "sped", "2");
    // The second write has to keep the first key and add its own line below it.
    write_ini_key(file, "rez", "pero", "3,5");
    EXPECT_EQ(dir.read("rez.ini"), "[rez]\nsped=2\npero=3,5\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"rez.ini"});
}

TEST(IniFileTest, WriteKeepsEveryOtherByteAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "cfg.ini";
    // The literals join into one indented comment line, "  ; spare: ystep=7". The itx under
    // [other] must stay 1 when the one under [SOME] changes.
    const std::string before =
        "; wiring of the mill\r\n[SOME]\r\nitx=400\r\nxstep=5\r\n  ; spare: "
        "ystep=7\r\nst/dir=0\r\n\r\n"
        "[other]\r\nitx=1\r\n";
    dir.write("cfg.ini", before);
    write_ini_key(file, "some", "ITX", "200");
    write_ini_key(file, "SOME", "st/dir", "1");
    // ly_x is new, so its line goes after st/dir, ahead of the blank line that parts [SOME] from
    // [other].
    write_ini_key(file, "SOME", "ly_x", "0,05");
    EXPECT_EQ(
        dir.read("cfg.ini"),
        "; wiring of the mill\r\n[SOME]\r\nitx=200\r\nxstep=5\r\n  ; spare: ystep=7\r\nst/dir=1\r\n"
        "ly_x=0,05\r\n\r\n[other]\r\nitx=1\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
}

TEST(IniFileTest, FailuresAreFileErrorsAndLeaveNothingBehind) {
    TempFolder dir;
    // The missing parent folder is not created on the way; the empty listing below confirms it.
    EXPECT_THROW(write_ini_key(dir.path() / "no-such-folder" / "rez.ini", "rez", "sped", "2"),
                 FileError);
    EXPECT_TRUE(folder_entries(dir.path()).empty());

    // A folder under the profile's name exists but cannot be read as a file, so unlike a missing
    // file it is an error for reading and writing alike.
    fs::create_directory(dir.path() / "cfg.ini");
    EXPECT_THROW(read_ini_file(dir.path() / "cfg.ini"), FileError);
    EXPECT_THROW(write_ini_key(dir.path() / "cfg.ini", "SOME", "itx", "1"), FileError);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"cfg.ini"});
}

}  // namespace
}  // namespace mirtak
