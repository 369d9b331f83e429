#include <cmath>
#include <string>

#include "common/number_text.h"
#include "common/platform_error.h"
#include "job_readers/decimal_scan.h"
#include "job_readers/gerber_interpreter.h"

namespace mirtak {

namespace {

constexpr int kClearedRows = 51;
constexpr int kClearedColumns = 4;
constexpr int kLastParameterIndex = 10;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The two characters after "%ADD" as a D-code; 0 (no D-code) unless both are digits.
int d_code_of(std::string_view line) {
    if (!is_digit(line[4]) || !is_digit(line[5])) {
        return 0;
    }
    return (line[4] - '0') * 10 + (line[5] - '0');
}

// A parameter counts the digits of its number text, point and sign dropped, in hundredths: two
// decimals read as millimetres, four as a hundred times more.
double parameter_value(std::string_view number) {
    double digits = 0;
    for (char c : number) {
        if (is_digit(c)) {
            digits = digits * 10 + (c - '0');
        }
    }
    if (!std::isfinite(digits)) {
        throw ConversionError(quoted_text(number) + " — недопустимое число");
    }
    return digits / 100;
}

void clear_grid(ApertureGrid& grid) {
    for (int row = 0; row < kClearedRows; ++row) {
        for (int col = 0; col < kClearedColumns; ++col) {
            grid.set_cell(col, row, "");
        }
    }
}

}  // namespace

void GerberInterpreter::load_definition(std::string_view line, int row, ApertureGrid& grid) {
    const int d_code = d_code_of(line);
    const bool stored = ApertureTable::holds(d_code);
    const char shape = line[6];
    if (shape == 'C' || shape == 'R') {
        if (stored) {
            aperture_table[d_code][1] =
                shape == 'C' ? ApertureEntry::kCircle : ApertureEntry::kRectangle;
        }
        grid.set_cell(0, row, std::string(1, shape));
    }
    const char separator = locale_decimal_separator();
    // Positions are 1-based: the parameters start right after the comma at position 8, and each
    // one ends at the first character that cannot continue its number, which is skipped.
    std::size_t p = 9;
    for (int k = 2; k <= kLastParameterIndex && p <= line.size(); ++k) {
        const std::string_view rest = line.substr(p - 1);
        const std::size_t length = decimal_prefix_length(rest);
        const double value = parameter_value(rest.substr(0, length));
        if (stored) {
            aperture_table[d_code][k] = value;
        }
        grid.set_cell(k - 1, row, format_fixed4(value, separator));
        p += length + 1;
        if (p >= line.size() || line[p - 1] == '*') {
            break;
        }
    }
    grid.set_cell(0, row + 1, "-END-");
}

void GerberInterpreter::get_app(LineReader& lines, ApertureGrid& grid) {
    clear_grid(grid);
    int row = 0;
    read_lines(lines, [&](std::string_view line) {
        // A line too short to name a shape holds no definition and is passed over.
        if (line.substr(0, 4) != "%ADD" || line.size() < 7) {
            return;
        }
        ++row;
        load_definition(line, row, grid);
    });
}

void GerberInterpreter::get_app(std::istream& in, ApertureGrid& grid) {
    StreamSource source(in);
    LineReader lines(source);
    get_app(lines, grid);
}

ReadStatus GerberInterpreter::get_app(const std::filesystem::path& path, ApertureGrid& grid) {
    const ReadStatus status = read_job_file(path, [&](LineReader& lines) {
        get_app(lines, grid);
        return ReadStatus::completed;
    });
    if (status == ReadStatus::missing_file) {
        clear_grid(grid);
    }
    return status;
}

}  // namespace mirtak
