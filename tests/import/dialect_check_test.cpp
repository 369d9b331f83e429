/*
 * Checks which files are reported as needing the import, and as what kind. Each case is written to
 * a temporary folder, asked about, imported, and the written result asked about again, so
 * detection and import are held to the same idea of a readable file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "import/importer.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// The body has to be whole code and value pairs, each line ended, or the closing ENDSEC would be
// read out of step.
std::string entities(const std::string& body) {
    return "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

// A line from (1, 1) to (2, 2) on layer 0, with the group codes padded to three characters.
const std::string kLine = "  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 11\n2\n 21\n2\n";

// The files the jobs already read are left alone; a current one needs the import, and what the
// import writes is then left alone in turn, so the offer is never made twice.
TEST(DialectCheckTest, CurrentFilesNeedTheImportAndWhatItWritesDoesNot) {
    for (const char* name : {"drawing.dxf", "holes.dxf", "board.gbr", "board.drl"}) {
        EXPECT_FALSE(kind_needing_import(fs::path(MIRTAK_EXAMPLES) / name)) << name;
    }
    struct Case {
        const char* name;
        std::string text;
        FileKind kind;
    };
    // Each drawing differs from a plain one in one respect: code padding, a polyline entity,
    // inches as the header's unit ($INSUNITS 1), or geometry held in a block. The last two are
    // current Gerber and drill files.
    const Case cases[] = {
        {"unpadded.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n1\n11\n2\n21\n2\n"
         "0\nENDSEC\n0\nEOF\n",
         FileKind::drawing},
        {"long_codes.dxf",
         "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\n0\n  10\n1\n  20\n1\n"
         "  0\nENDSEC\n  0\nEOF\n",
         FileKind::drawing},
        {"polyline.dxf",
         entities("  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 70\n0\n 10\n0\n 20\n0\n 10\n5\n 20\n0\n"),
         FileKind::drawing},
        {"inches.dxf",
         "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n" + entities(kLine),
         FileKind::drawing},
        {"block.dxf",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 10\n0\n 20\n0\n" + kLine +
             "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n" + entities(""),
         FileKind::drawing},
        {"x2.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX0Y0D02*\nX1000000Y0D01*\nM02*\n",
         FileKind::gerber},
        {"m48.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.5Y2.5\nM30\n", FileKind::drill},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const fs::path file = folder.write(c.name, c.text);
        EXPECT_EQ(kind_needing_import(file), std::optional<FileKind>(c.kind)) << c.name;
        // Output goes to a subfolder, so the input is not overwritten by a result of the same
        // name.
        const ImportResult result = import_files({file}, folder.path() / "out", ImportOptions{});
        EXPECT_FALSE(kind_needing_import(result.files.front().written)) << c.name;
    }
    // A missing file and unrelated text give an empty answer, not an exception. The padded plain
    // line needs no import either, which shows that the cases above are told by their differences.
    EXPECT_FALSE(kind_needing_import(folder.path() / "missing.dxf"));
    EXPECT_FALSE(kind_needing_import(folder.write("notes.txt", "nothing here\n")));
    EXPECT_FALSE(kind_needing_import(folder.write("plain.dxf", entities(kLine))));
}

}  // namespace
}  // namespace mirtak
