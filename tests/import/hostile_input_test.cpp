// Files that are broken, cut short or made to harm: each is refused with a clear message naming
// the file and its line, quickly, and leaves nothing in the output folder; files as deep or as
// large as real ones still import.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "import/import_error.h"
#include "import/importer.h"
#include "support/folder_entries.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) {
        s += piece;
    }
    return s;
}

// The line (from 1) on which `needle` starts in `text`.
long line_of(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    return 1 +
           static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string gerber(const std::string& body) {
    return "%FSLAX26Y26*%\n%MOMM*%\n" + body + "M02*\n";
}

// A macro circle whose diameter is `expression`, flashed once.
std::string macro_flash(const std::string& expression) {
    return gerber("%AMX*1,1," + expression + ",0,0*%\n%ADD10X*%\nD10*\nX0Y0D03*\n");
}

std::string drawing(const std::string& blocks, const std::string& entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

std::string block(const std::string& name, const std::string& entities) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n8\n0\n";
}

std::string insert(const std::string& name, const std::string& more = "") {
    return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n" + more;
}

const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";

// Blocks B0 .. B(depth - 1), each inserting the next, the last a line, the first inserted.
std::string nested_blocks(std::size_t depth) {
    std::string blocks;
    for (std::size_t k = 0; k + 1 < depth; ++k) {
        blocks += block("B" + std::to_string(k), insert("B" + std::to_string(k + 1)));
    }
    blocks += block("B" + std::to_string(depth - 1), kLine);
    return drawing(blocks, insert("B0"));
}

std::string drill(const std::string& body) {
    return "M48\nMETRIC\nT1C0.500\n%\n" + body + "M30\n";
}

// The line (from 1) on which a file of `text` ends.
long last_line(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n')) +
           (text.empty() || text.back() == '\n' ? 0 : 1);
}

struct Refused {
    std::string name;
    std::string bytes;
    long line;           // the line the message names
    std::string reason;  // what the message says after it
};

// A file refused at the line where `needle` starts.
Refused at(const std::string& name, const std::string& bytes, const std::string& needle,
           const std::string& reason) {
    return {name, bytes, line_of(bytes, needle), reason};
}

// A file refused at its last line.
Refused at_end(const std::string& name, const std::string& bytes, const std::string& reason) {
    return {name, bytes, last_line(bytes), reason};
}

// A drawing refused at its last group, whose code stands on the line before the last.
Refused at_last_group(const std::string& name, const std::string& bytes,
                      const std::string& reason) {
    return {name, bytes, last_line(bytes) - 1, reason};
}

TEST(HostileInput, IsRefusedNamingItsFileAndLineAndLeavesNoFile) {
    const std::string cut_drawing = drawing("", kLine + kLine);
    const std::string inch = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n";
    const std::string array = "70\n1000000\n71\n1000000\n44\n1\n45\n1\n";
    const Refused cases[] = {
        // Recursion the input controls.
        at("brackets.gbr", macro_flash(repeated("(", 100'000) + "1" + repeated(")", 100'000)),
           "X0Y0D03", "макрос «X» (строка 3): выражение макроса вложено глубже 32 уровней"),
        at("signs.gbr", macro_flash(repeated("-", 100'000) + "1"), "X0Y0D03",
           "макрос «X» (строка 3): выражение макроса вложено глубже 32 уровней"),
        at("chain.dxf", nested_blocks(100'000), insert("B32"),
           "INSERT: блоки вложены глубже 32 уровней (блок «B32»)"),
        at("cycle.dxf", drawing(block("A", insert("B")) + block("B", insert("A")), insert("A")),
           insert("A"), "INSERT: блок «A» вставляет сам себя"),
        // Numbers no real file holds, and counts beyond an int.
        at("huge_circle.dxf", drawing("", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1e300\n"),
           "0\nCIRCLE", "радиус 1e+300 мм лежит дальше 1 000 000 км от нуля"),
        at("far_line.dxf", drawing("", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n2e6\n21\n1\n"), "0\nLINE",
           "координата 2e+06 мм лежит дальше 1 км от нуля: такого стола нет"),
        at("inch_overflow.dxf", inch + drawing("", "0\nPOINT\n8\n0\n10\n1e308\n20\n0\n"),
           "0\nPOINT", "координата inf мм лежит дальше 1 000 000 км от нуля"),
        at("format.gbr", "%FSTAX,0Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX1Y1D03*\nM02*\n", "%FS",
           "неполный формат «FSTAX,0Y46»"),
        at("negative_aperture.gbr", gerber("%ADD10C,-0.5*%\n"), "%ADD",
           "апертура D10: размер меньше нуля"),
        at("nan_aperture.gbr", gerber("%ADD10C,nan*%\n"), "%ADD", "размер апертуры — не число"),
        at("polygon.gbr", gerber("%ADD10P,1X1e10*%\n"), "%ADD",
           "число вершин апертуры 1e+10: допустимо от 0 до 1000000"),
        at("far_coordinate.gbr", gerber("%ADD10C,0.1*%\nD10*\nX" + repeated("9", 400) + "Y0D03*\n"),
           "X9", "координата inf мм лежит дальше 1 000 000 км от нуля"),
        at("infinite_macro.gbr", macro_flash("1/0"), "X0Y0D03",
           "макрос «X» (строка 3): дуга радиуса inf мм на 360° — не число"),
        at("macro_code.gbr", gerber("%AMX*100000000000,1,1,0,0*%\n%ADD10X*%\nD10*\nX0Y0D03*\n"),
           "X0Y0D03", "макрос «X» (строка 3): примитив макроса 1e+11: допустимо от 0 до 99"),
        at("repeats.gbr", gerber("%ADD10C,0.1*%\n%SRX3e10Y1I1J1*%\n"), "%SR",
           "число повторов 3e+10"),
        at("negative_tool.drl", "M48\nMETRIC\nT1C-0.5\n%\nT1\nX1.0Y1.0\nM30\n", "T1C",
           "диаметр инструмента T1 меньше нуля"),
        at("undefined_tool.drl", drill("T2\nX1.0Y1.0\n"), "X1.0", "инструмент T2 не определён"),
        at("no_tool.drl", drill("X1.0Y1.0\n"), "X1.0", "отверстие до выбора инструмента"),
        at("long_slot.drl", drill("T1\nX0.0Y0G85X30000000000.0Y0\n"), "X0.0",
           "число отверстий паза 2.14286e+11: допустимо от 0 до 50000000"),
        at("points.dxf", drawing("", "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n10\n0\n20\n0\n"), "90\n",
           "больше 1000000 точек в одном элементе: «2000000000»"),
        at("knots.dxf", drawing("", "0\nSPLINE\n8\n0\n72\n1000000000\n"), "72\n",
           "больше 1000000 точек в одном элементе"),
        // Work beyond any board or drawing: refused at once, not after hours and gigabytes.
        at("step_and_repeat.gbr",
           gerber("%ADD10C,0.1*%\n%SRX1000000Y1000000I1J1*%\nD10*\nX0Y0D03*\n%SR*%\n"), "%SR",
           "больше 50 000 000 элементов"),
        at("five_km_slot.drl", "M48\nMETRIC\nT1C0.001\n%\nT1\nX0Y0G85X5000000.0Y0\nM30\n", "X0Y0",
           "число отверстий паза 5e+08"),
        at("array.dxf", drawing(block("A", kLine), insert("A", array)), "0\nINSERT",
           "больше 50 000 000 элементов"),
        at("empty_array.dxf", drawing(block("A", ""), insert("A", array)), "0\nINSERT",
           "больше 50 000 000 элементов"),
        // Files cut short.
        at_last_group("cut_entity.dxf", cut_drawing.substr(0, cut_drawing.rfind("10\n0\n20")),
                      "чертёж обрывается на этой группе, без «0 EOF»: файл обрезан"),
        at_last_group("no_eof.dxf", cut_drawing.substr(0, cut_drawing.rfind("0\nEOF")),
                      "чертёж обрывается на этой группе, без «0 EOF»: файл обрезан"),
        at("cut_after_tool.drl", "M48\nMETRIC\nT1C", "T1C", "у инструмента T1 нет диаметра: «T1C»"),
        at_end("cut_in_header.drl", "M48\nMETRIC\nT1C0.8\n",
               "файл кончается в заголовке M48, без «%» или M95: он обрезан"),
    };
    TempFolder folder;
    for (const Refused& c : cases) {
        const fs::path file = folder.write(c.name, c.bytes);
        const fs::path out = folder.path() / ("out-" + c.name);
        try {
            import_files({file}, out, {});
            ADD_FAILURE() << c.name << ": imported";
        } catch (const ImportError& e) {
            const std::string expected =
                c.name + ": строка " + std::to_string(c.line) + ": " + c.reason;
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u)
                << c.name << "\n  " << e.what() << "\n  expected " << expected;
        }
        EXPECT_TRUE(!fs::exists(out) || folder_entries(out).empty()) << c.name;
    }
}

// The limits lie beyond real files: blocks nested 32 deep, a macro of 32 brackets, a panel
// step-and-repeat and a long slot import.
TEST(HostileInput, FilesAsDeepAsRealOnesImport) {
    TempFolder folder;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"nested.dxf", nested_blocks(32)},
        {"brackets.gbr", macro_flash(repeated("(", 31) + "1" + repeated(")", 31))},
        {"panel.gbr",
         gerber("%ADD10C,0.1*%\n%SRX100Y100I30J30*%\nD10*\nX0Y0D02*\nX1Y1D01*\n%SR*%\n")},
        {"slot.drl", drill("T1\nX0.0Y0G85X500.0Y0\n")},
    };
    for (const auto& [name, bytes] : files) {
        const fs::path out = folder.path() / ("out-" + name);
        const ImportResult r = import_files({folder.write(name, bytes)}, out, {});
        EXPECT_TRUE(fs::exists(r.files.at(0).written)) << name;
    }
    EXPECT_NE(folder.read("out-nested.dxf/nested.dxf").find("LINE"), std::string::npos);
}

}  // namespace
}  // namespace mirtak
