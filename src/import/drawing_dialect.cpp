#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "import/bounded_line.h"
#include "import/drawing_reader.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

// What the plotting job would pass over or draw where it does not lie: outlines it has no reader
// for, and block references, whose blocks it would draw at the blocks' own coordinates.
constexpr std::array<std::string_view, 5> kConvertedKinds = {"LWPOLYLINE", "POLYLINE", "SPLINE",
                                                             "ELLIPSE", "INSERT"};

std::string_view without_cr(const std::string& line) {
    std::string_view s(line);
    if (!s.empty() && s.back() == '\r') {
        s.remove_suffix(1);
    }
    return s;
}

// The group code a line spells, padded or not; -1 for a line that is no code.
int code_of(std::string_view line) {
    while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    int code = -1;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), code);
    return ec == std::errc{} && end == line.data() + line.size() ? code : -1;
}

// The jobs know a code only right-aligned in three places: " 10", "  0".
bool padded(std::string_view line, int code) {
    return code >= 100 || line.size() == 3;
}

}  // namespace

bool drawing_in_job_dialect(std::istream& in) {
    BoundedLines lines(in, kLongestLine);
    // The next line into `line`; false at the end. The jobs' files are written line by line: a
    // longer line is the reader's to judge, and the file is taken as not theirs.
    bool too_long = false;
    const auto next = [&](std::string& line) {
        std::string_view got;
        const BoundedLines::Got result = lines.next(got);
        too_long = result == BoundedLines::Got::too_long;
        line.assign(got);
        return result == BoundedLines::Got::line;
    };
    std::string code_line;
    std::string value_line;
    std::string section;
    bool section_name_next = false;
    while (next(code_line) && next(value_line)) {
        const std::string_view code_text = without_cr(code_line);
        const std::string_view value = without_cr(value_line);
        const int code = code_of(code_text);
        if (code < 0 || !padded(code_text, code)) {
            return false;
        }
        if (section_name_next && code == 2) {
            section = value;
            section_name_next = false;
            continue;
        }
        if (code == 9 && value == "$INSUNITS") {
            std::string units_code;
            std::string units;
            if (!next(units_code) || !next(units)) {
                return !too_long;
            }
            const int unit = code_of(without_cr(units));
            if (unit != 0 && unit != 4) {
                return false;
            }
            continue;
        }
        if (code != 0) {
            continue;
        }
        section_name_next = value == "SECTION";
        if (section == "BLOCKS" && value != "BLOCK" && value != "ENDBLK" && value != "ENDSEC") {
            return false;
        }
        if (section == "ENTITIES") {
            for (const std::string_view kind : kConvertedKinds) {
                if (value == kind) {
                    return false;
                }
            }
        }
        if (value == "ENDSEC") {
            section.clear();
        }
    }
    return !too_long;
}

}  // namespace mirtak
