#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirtak {

// How the whole-number coordinates of a drill file are read: the units, the digits on each side
// of the point, and which zeros the writer keeps. With the leading zeros kept (LZ) the point
// stands after the integer digits counted from the left, with the trailing zeros kept (TZ) before
// the decimals counted from the right; the other count only names the format. Coordinates with a
// point are read as they stand, in the units.
struct DrillFormat {
    bool inch = false;
    int integer_digits = 3;
    int decimals = 3;
    bool leading_zeros = false;

    double unit() const { return inch ? 25.4 : 1; }  // mm per unit of the file
    bool operator==(const DrillFormat&) const = default;
};

// What a file says of its own format: units, zeros, digits, each only where it says it.
struct DrillStatement {
    std::optional<bool> inch;
    std::optional<bool> leading_zeros;
    std::optional<int> integer_digits;
    std::optional<int> decimals;

    bool says_units() const { return inch.has_value(); }
    // Units, zeros and the digits that place the point: nothing left to weigh.
    bool says_all() const {
        return inch && leading_zeros && (*leading_zeros ? integer_digits : decimals);
    }
};

// Takes into `stated` what `line` says of the format: METRIC or INCH with LZ or TZ and a number
// format (000.000), M71 and M72, and the comments that state it: ;FILE_FORMAT=4:4,
// ;FORMAT={2:4/ absolute / inch / suppress leading zeros}, and Gerber's FSLAX24Y24. False for
// every other line; throws ImportError for a number format of more digits than a double holds.
bool take_format_statement(std::string_view line, DrillStatement& stated);

// `stated`, completed with `fallback` where it says nothing.
DrillFormat completed(const DrillStatement& stated, const DrillFormat& fallback);

// A format as the user gives it: "inch,2.4,TZ", "mm,3.3,LZ". Throws std::invalid_argument.
DrillFormat parse_drill_format(std::string_view text);

// "дюйм 2.4 TZ", "мм 4.4 LZ"; the zeros left out when they change nothing in the file at hand.
std::string drill_format_name(const DrillFormat& format, bool zeros_matter);

}  // namespace mirtak
