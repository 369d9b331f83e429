#include "formats/gerber_interpreter.h"

#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "common/platform_error.h"
#include "formats/decimal_scan.h"

namespace mirtak {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds to the nearest integer, halves to even; a value no integer can hold is not a number the
// platform could have rounded.
int round_to_int(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int>::min() &&
          rounded <= std::numeric_limits<int>::max())) {
        throw ConversionError("«" + format_general(value, '.') + "» — недопустимое целое число");
    }
    return static_cast<int>(rounded);
}

}  // namespace

GerberNumber GerberInterpreter::read_number(std::string_view line, std::size_t p) {
    const std::string_view rest = p >= 1 && p <= line.size() ? line.substr(p - 1) : "";
    const std::size_t length = decimal_prefix_length(rest);
    GerberNumber number;
    number.value = length == 0 ? 0.0 : decimal_value(rest.substr(0, length));
    number.n = length == rest.size() && length > 0 ? line.size() : length + 1;
    return number;
}

void GerberInterpreter::out_str(std::string_view line) {
    // Positions are 1-based as in the command rules; `p` is the first character not yet split.
    std::size_t p = 1;
    while (p < line.size()) {
        std::size_t digit = p;
        while (digit <= line.size() && !is_digit(line[digit - 1])) {
            ++digit;
        }
        const std::string_view prefix = line.substr(p - 1, digit - p);
        if (digit > line.size()) {
            operand(prefix, 0);
            return;
        }
        const GerberNumber number = read_number(line, digit);
        operand(prefix, number.value);
        p = digit + number.n - 1;
    }
}

void GerberInterpreter::operand(std::string_view prefix, double value) {
    if (prefix.empty()) {
        return;
    }
    switch (gbr_mode) {
        case GbrMode::gerber_preview:
        case GbrMode::gerber_run:
            gerber_command(prefix.front(), value);
            break;
        case GbrMode::drill_preview:
        case GbrMode::drill_run:
            drill_command(prefix.front(), value);
            break;
        case GbrMode::none:
            break;
    }
}

void GerberInterpreter::gerber_command(char letter, double value) {
    const double scale = gbr_mode == GbrMode::gerber_preview ? gbr_scale : 1.0;
    switch (letter) {
        case 'G':
            if (value == 54) {
                gbr_select_pending = true;
            }
            gbr_g = round_to_int(value);
            break;
        case 'X':
            gbr_x = value / 100 * scale;
            break;
        case 'Y':
            gbr_y = value / 100 * scale;
            break;
        case 'I':
            gbr_i = value / 100 * scale;
            break;
        case 'D':
            d_command(round_to_int(value));
            break;
        default:
            break;
    }
}

void GerberInterpreter::d_command(int n) {
    if (gbr_select_pending) {
        if (sink != nullptr) {
            sink->select_aperture(*this, n);
        }
        gbr_aperture = n;
        gbr_select_pending = false;
        return;
    }
    if (sink == nullptr) {
        return;
    }
    switch (n) {
        case 1:
            if (gbr_g == 54) {
                sink->stroke(*this);
            } else if (gbr_g == 3) {
                sink->circle(*this);
            }
            break;
        case 2:
            sink->move(*this);
            break;
        case 3:
            // Only a circular aperture flashes; no aperture, or one outside the table, is none.
            if (ApertureTable::holds(gbr_aperture) &&
                aperture_table[gbr_aperture].shape() == ApertureEntry::kCircle) {
                sink->flash(*this, aperture_table[gbr_aperture]);
            }
            break;
        default:
            break;
    }
}

double GerberInterpreter::drill_divisor() const {
    return drill_thousandths && drill_thousandths() ? 1000.0 : 100.0;
}

void GerberInterpreter::drill_command(char letter, double value) {
    if (letter != 'X' && letter != 'Y') {
        return;
    }
    double coordinate = value / drill_divisor();
    if (gbr_mode == GbrMode::drill_preview) {
        coordinate = coordinate * gbr_scale + 5;
    }
    if (letter == 'X') {
        gbr_x = coordinate;
        return;
    }
    gbr_y = coordinate;
    if (sink != nullptr) {
        sink->hole(*this);
    }
}

}  // namespace mirtak
