// Binary DXF drawings, read as their text would be.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "import/import_error.h"
#include "modern_drawings_fixture.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST_F(ModernDrawings, ABinaryDrawingIsWrittenAsItsTextIs) {
    // R2018 gives each group code two bytes, R12 one.
    for (const auto& [text, binary] :
         {std::pair{"modern", "modern_binary"}, {"r12", "r12_binary"}}) {
        SCOPED_TRACE(binary);
        const ImportResult from_text = import(text);
        const std::string written = folder_->read(from_text.files[0].written);
        const ImportResult from_binary = import(binary);
        EXPECT_EQ(folder_->read(from_binary.files[0].written), written);
        EXPECT_EQ(from_binary.files[0].dropped.kinds(), from_text.files[0].dropped.kinds());
    }
    // The window offers to import it, as any drawing the jobs would not read.
    EXPECT_EQ(kind_needing_import(file("r12_binary.dxf")), FileKind::drawing);
    const ImportResult r = import("r12_binary");
    ImportJobFixture job;
    job.run_plot(r.files[0].written);
    job.expect_drawn(geometry("r12"), kPlotTolerance);
}

// A binary drawing of two-byte group codes, a LINE whose start x is `x`.
std::string binary_line(double x) {
    std::string s("AutoCAD Binary DXF\r\n\x1a\0", 22);
    const auto code = [&s](int c) {
        s += static_cast<char>(c & 0xff);
        s += static_cast<char>(c >> 8);
    };
    const auto text = [&](int c, const std::string& v) {
        code(c);
        s += v;
        s += '\0';
    };
    const auto real = [&](int c, double v) {
        code(c);
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k) {
            s += static_cast<char>((bits >> (8 * k)) & 0xff);
        }
    };
    text(0, "SECTION");
    text(2, "ENTITIES");
    text(0, "LINE");
    text(8, "0");
    real(10, x);
    real(20, 2);
    real(11, 3);
    real(21, 4);
    text(0, "ENDSEC");
    text(0, "EOF");
    return s;
}

TEST(BinaryDrawings, ABrokenBinaryDrawingIsRefusedNamingTheByteAndNothingIsWritten) {
    TempFolder folder;
    const std::string whole = binary_line(1);
    const ImportResult read = import_files({folder.write("whole.dxf", whole)}, folder.path(), {});
    const std::vector<WrittenLine> lines{{{1, 2, 0}, {3, 4, 0}}};
    EXPECT_EQ(written_lines(read.files[0].written), lines);

    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        // Cut between the two bytes of the code of the line's end x (bytes 74 and 75).
        {"cut", whole.substr(0, 75), "двоичный DXF обрывается на байте 75"},
        {"not a number", binary_line(std::numeric_limits<double>::quiet_NaN()),
         "двоичный DXF: не число в группе 10 на байте 54"},
        // Cut before its EOF group, after the ENDSEC group, whose code is the two bytes before it.
        {"no EOF", whole.substr(0, whole.rfind("EOF") - 2),
         "байт " + std::to_string(whole.rfind("ENDSEC") - 2) +
             ": чертёж обрывается на этой группе, без «0 EOF»: файл обрезан"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder.path() / "out";
        try {
            import_files({folder.write("broken.dxf", c.bytes)}, out, {});
            ADD_FAILURE() << "no error";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("broken.dxf: ") + c.message);
        }
        EXPECT_FALSE(fs::exists(out / "broken.dxf"));
    }
}

}  // namespace
}  // namespace mirtak
