// The bytes the importer writes for larger generated files, fixed by their hashes: the readers and
// writers are tuned for speed, and any change to what they write shows here first.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_error.h"
#include "import/import_error.h"
#include "import/importer.h"
#include "import/output_file.h"
#include "support/folder_entries.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// Outlines as a current CAD program writes them, unpadded: polylines with bulges both ways, lines,
// circles, arcs, a block placed turned and scaled, a spline, and text the jobs cannot carry.
std::string modern_drawing() {
    // The block's base point is (1, 1), where its line also begins, so that end of the line lands
    // on the insertion point whatever the scale and turn. $INSUNITS 4 declares millimetres.
    std::string s =
        "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPART\n70\n0\n10\n1.0\n20\n1.0\n30\n0.0\n"
        "0\nLINE\n8\n0\n10\n1.0\n20\n1.0\n11\n4.5\n21\n2.25\n"
        "0\nARC\n8\n0\n10\n3.0\n20\n1.0\n40\n1.5\n50\n-30.0\n51\n200.0\n"
        "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    char e[512];
    // Five kinds of record take turns by i % 5, so 6000 passes give 2400 polylines and 1200 each
    // of lines, circle and arc pairs, and inserts with a text. The TEXT count of 1200 checked
    // below follows from this loop, and a change to these records calls for new drawing hashes as
    // well.
    for (int i = 0; i < 6000; ++i) {
        // i % 97 is the column and i / 97, an integer division, the row. i = 100 is column 3 of
        // row 1, at x = 2.1901 and y = 1.64456.
        const double x = (i % 97) * 0.73 + 0.0001 * (i % 11);
        const double y = (i / 97) * 0.41 + 1.23456;
        // A bulge is the tangent of a quarter of the arc's angle: 0.41421356 is a quarter circle
        // turning left, -0.2 a shallow arc turning right, 0 a straight segment. It follows the
        // first vertex, so it bends the first segment only.
        const char* bulge = i % 3 == 0 ? "0.41421356" : i % 3 == 1 ? "-0.2" : "0";
        int n = 0;
        switch (i % 5) {
            case 0:
            case 1:
                n = std::snprintf(e, sizeof e,
                                  "0\nLWPOLYLINE\n5\n%X\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n"
                                  "90\n3\n70\n%d\n10\n%.6f\n20\n%.6f\n42\n%s\n10\n%.6f\n20\n%.6f\n"
                                  "10\n%.6f\n20\n%.6f\n",
                                  i, i % 2, x, y, bulge, x + 0.3, y, x + 0.3, y + 0.37);
                break;
            case 2:
                n = std::snprintf(e, sizeof e,
                                  "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n11\n%.5f\n21\n%.4f\n", x, y,
                                  x - 1.7, y + 0.9);
                break;
            case 3:
                // The arc's two angles never coincide, since that needs i to be a multiple of 60
                // and here i % 5 is 3. Some arcs run past 0 degrees: i = 53 goes from 53 to 371 %
                // 360 = 11.
                n = std::snprintf(
                    e, sizeof e,
                    "0\nCIRCLE\n8\n0\n10\n%.6f\n20\n%.6f\n40\n%.3f\n0\nARC\n8\n0\n10\n"
                    "%.6f\n20\n%.6f\n40\n0.8\n50\n%d\n51\n%d\n",
                    x, y, 0.05 + (i % 13) * 0.1, x, y, i % 360, (i * 7) % 360);
                break;
            default:
                // An even i gives a Y scale of -1, which mirrors the block. For i = 4 the scales
                // are 1.5 and -1 and the turn is 4 degrees.
                n = std::snprintf(
                    e, sizeof e,
                    "0\nINSERT\n8\n0\n2\nPART\n10\n%.6f\n20\n%.6f\n41\n%.2f\n42\n%.2f\n"
                    "50\n%d\n0\nTEXT\n8\n0\n10\n%.3f\n20\n%.3f\n40\n2\n1\nA\n",
                    x, y, 1 + (i % 3) * 0.5, i % 2 ? 1.0 : -1.0, i % 90, x, y);
                break;
        }
        // snprintf returns the length the record needs, not what fitted, so a longer record must
        // still be shorter than the buffer.
        s.append(e, static_cast<std::size_t>(n));
    }
    // Degree 3 with four control points takes 4 + 3 + 1 = 8 knots. Four 0s and four 1s make the
    // curve begin and end on the outer control points.
    s += "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n"
         "40\n1\n40\n1\n10\n0\n20\n0\n10\n3\n20\n7\n10\n6\n20\n-2\n10\n9\n20\n4\n";
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

// A copper layer as a current board program writes it: 4.6 coordinates on the program's page,
// bare selections, strokes, arcs both ways, round pads and, with `areas`, rectangular and oblong
// pads and regions.
std::string modern_layer(bool areas) {
    std::string s =
        "%TF.GenerationSoftware,test*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n"
        "%ADD10C,0.250000*%\n%ADD11C,1.600000*%\n%ADD12R,1.500000X1.000000*%\n"
        "%ADD13O,1.000000X2.000000*%\n%ADD14C,0.152400*%\nG75*\n";
    char line[200];
    for (long i = 0; i < 8000; ++i) {
        const long x = 140000000 + (i % 300) * 20371;
        const long y = -106000000 + (i / 300) * 24013;
        int n = 0;
        if (!areas && i % 6 >= 3) {
            continue;
        }
        switch (i % 6) {
            case 0:
                n = std::snprintf(line, sizeof line, "D10*\nG01*\nX%ldY%ldD02*\nX%ldY%ldD01*\n", x,
                                  y, x + 15000, y + 3001);
                break;
            case 1:
                n = std::snprintf(line, sizeof line, "G03X%ldY%ldI0J%ldD01*\n", x + 20000, y + 5000,
                                  5000 + (i % 7) * 41000);
                break;
            case 2:
                n = std::snprintf(line, sizeof line,
                                  "D11*\nX%ldY%ldD03*\nD14*\nG02X%ldY%ldI%ldJ0D01*\n", x, y,
                                  x + 300000, y, 150000L);
                break;
            case 3:
                n = std::snprintf(line, sizeof line, "D12*\nX%ldY%ldD03*\n", x, y);
                break;
            case 4:
                n = std::snprintf(line, sizeof line, "D13*\nX%ldD03*\nY%ldD03*\n", x, y + 1000);
                break;
            default:
                n = std::snprintf(line, sizeof line,
                                  "G36*\nX%ldY%ldD02*\nG01X%ldD01*\nY%ldD01*\nX%ldD01*\nG37*\n", x,
                                  y, x + 400000, y + 300000, x);
                break;
        }
        s.append(line, static_cast<std::size_t>(n));
    }
    s += "M02*\n";
    return s;
}

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. The
// cast keeps bytes above 127 from being sign-extended into the upper bits. A file that cannot be
// opened yields the starting value, so a missing output shows as a hash mismatch.
std::uint64_t fnv1a(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t h = 14695981039346656037ULL;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        h = (h ^ static_cast<unsigned char>(*it)) * 1099511628211ULL;
    }
    return h;
}

// A layer of strokes and round pads alone is written as it was before filled shapes were drawn
// inside their edges; the layer with them changed when they were.
TEST(ImportOutput, LargerFilesAreWrittenByteForByteAsBefore) {
    TempFolder folder;
    const std::filesystem::path drawing = folder.write("drawing.dxf", modern_drawing());
    const std::filesystem::path layer = folder.write("layer.gtl", modern_layer(true));
    const std::filesystem::path round = folder.write("round.gtl", modern_layer(false));
    ImportOptions zero;
    zero.origin_zero = true;
    ImportOptions mirror;
    mirror.mirror_x = true;
    mirror.offset = {3.5, 2.25};
    ImportOptions keep;
    keep.origin_zero = false;
    keep.offset = {-130, 110};
    const struct {
        const char* name;
        ImportOptions options;
        std::uint64_t drawing;
        std::uint64_t layer;
        std::uint64_t round;
    } cases[] = {
        {"defaults", {}, 7019036484941245680ULL, 488800308963244909ULL, 12221389386857477444ULL},
        {"origin zero", zero, 534425223475869831ULL, 488800308963244909ULL,
         12221389386857477444ULL},
        {"mirrored", mirror, 11808375514326383973ULL, 6788069681736160627ULL,
         6440468201059816813ULL},
        {"kept, shifted", keep, 221284381425228804ULL, 8007116762209809588ULL,
         15186255007007043249ULL},
    };
    for (const auto& c : cases) {
        const std::filesystem::path out = folder.path() / c.name;
        const ImportResult r = import_files({drawing, layer}, out, c.options);
        EXPECT_EQ(fnv1a(out / "drawing.dxf"), c.drawing) << c.name;
        EXPECT_EQ(fnv1a(out / "layer.gbr"), c.layer) << c.name;
        import_files({round}, out, c.options);
        EXPECT_EQ(fnv1a(out / "round.gbr"), c.round) << c.name;
        const std::vector<std::pair<std::string, std::size_t>> text{{"TEXT", 1200}};
        EXPECT_EQ(r.files[0].dropped.kinds(), text) << c.name;
        EXPECT_TRUE(r.files[1].dropped.kinds().empty()) << c.name;
    }
}

TEST(ImportOutput, AFileThatFailsLeavesTheFilesBeforeItUnwritten) {
    TempFolder folder;
    // The good file comes first, so an importer that wrote each output as soon as it was ready
    // would leave good.dxf behind. The bad one inserts a block that it does not define.
    const std::filesystem::path good = folder.write("good.dxf", modern_drawing());
    const std::filesystem::path bad =
        folder.write("bad.dxf",
                     "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nNONE\n10\n0\n20\n0\n"
                     "0\nENDSEC\n0\nEOF\n");
    const std::filesystem::path out = folder.path() / "out";
    EXPECT_THROW(import_files({good, bad}, out, {}), ImportError);
    EXPECT_FALSE(std::filesystem::exists(out / "good.dxf"));
    EXPECT_FALSE(std::filesystem::exists(out / "bad.dxf"));
}

// The disk fills up on the last bytes of the second file, written out only as the outputs are put
// in place: the first, already whole, must not be put in place either. A child process imports,
// with a file size limit between the two outputs' sizes.
TEST(ImportOutput, AWriteThatFailsOnTheLastFileLeavesTheFilesBeforeItUnwritten) {
    TempFolder folder;
    const std::filesystem::path drill =
        folder.write("holes.xln", "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y1.0\nX2.0Y2.0\nM30\n");
    std::string strokes = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX0Y0D02*\n";
    for (int i = 1; i <= 20000; ++i) {
        strokes += "X" + std::to_string(i * 10000) + "Y" + std::to_string(i % 2 * 10000) + "D01*\n";
    }
    const std::filesystem::path layer = folder.write("layer.gtl", strokes);
    const std::filesystem::path out = folder.path() / "out";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{64 << 10, 64 << 10};
        ::setrlimit(RLIMIT_FSIZE, &size);
        try {
            import_files({drill, layer}, out, {});
            ::_exit(1);
        } catch (const FileError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write past the limit did not fail the import";
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The file being written has no name in its folder until it is committed, and one that would
// grow past its largest size is refused and leaves nothing.
TEST(ImportOutput, AFileIsNamedOnlyWhenCommittedAndNeverGrowsPastItsLargestSize) {
    TempFolder folder;
    const std::string piece(1 << 20, 'x');
    {
        ImportOutputFile out(folder.path() / "whole.gbr", 3 << 20);
        out.write(piece);
        out.write(piece);
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{});
        out.commit();
    }
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"whole.gbr"});
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "whole.gbr"), 2u << 20);
    {
        ImportOutputFile out(folder.path() / "large.gbr", 3 << 20);
        for (int k = 0; k < 3; ++k) {
            out.write(piece);
        }
        try {
            out.write("x");
            ADD_FAILURE() << "no error";
        } catch (const ImportError& e) {
            EXPECT_STREQ(e.what(),
                         "записываемый файл вышел бы больше 3 МиБ: столько не бывает ни в одной "
                         "плате или чертеже");
        }
    }
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"whole.gbr"});
}

}  // namespace
}  // namespace mirtak
