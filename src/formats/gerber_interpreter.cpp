#include "formats/gerber_interpreter.h"

#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "common/platform_error.h"

namespace mirtak {

namespace {

[[noreturn]] [[gnu::noinline, gnu::cold]] void throw_not_an_integer(double value) {
    throw ConversionError("«" + format_general(value, '.') + "» — недопустимое целое число");
}

// Rounds to the nearest integer, halves to even; a value no integer can hold is not a number the
// platform could have rounded.
int round_to_int(double value) {
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The cast below would be undefined for such values.
    if (!(rounded >= std::numeric_limits<int>::min() &&
          rounded <= std::numeric_limits<int>::max())) {
        throw_not_an_integer(value);
    }
    return static_cast<int>(rounded);
}

}  // namespace

void GerberInterpreter::out_str(std::string_view line) {
    split_gerber_line(line,
                      [this](std::string_view prefix, double value) { operand(prefix, value); });
}

void GerberInterpreter::operand(std::string_view prefix, double value) {
    // front() on an empty view is undefined, so a value without a letter is dropped here.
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
    // Coordinates first: they are most of the commands of a file.
    if (letter == 'X' || letter == 'Y' || letter == 'I') {
        // File values are hundredths: X1250 is stored as 12.5, or as 25 in a preview with
        // gbr_scale 2.
        double coordinate = value / 100;
        if (gbr_mode == GbrMode::gerber_preview) {
            coordinate *= gbr_scale;
        }
        (letter == 'X' ? gbr_x : letter == 'Y' ? gbr_y : gbr_i) = coordinate;
    } else if (letter == 'D') {
        d_command(round_to_int(value));
    } else if (letter == 'G') {
        if (value == 54) {
            gbr_select_pending = true;
        }
        // d_command() reads this number later: D01 is a stroke while it is 54 and a circle while
        // it is 3. After a G03 another G54 is needed before strokes work again.
        gbr_g = round_to_int(value);
    }
}

void GerberInterpreter::d_command(int n) {
    if (gbr_select_pending) {
        if (sink != nullptr) {
            // Called before gbr_aperture changes, so the sink can still see the old aperture there
            // while n is the new one.
            sink->select_aperture(*this, n);
        }
        gbr_aperture = n;
        gbr_select_pending = false;
        return;
    }
    // Selection above has to work without a sink, since it changes state; the commands below only
    // report.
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
    // An unset callback means hundredths. It is asked again for every coordinate, so a changed
    // answer takes effect at once.
    return drill_thousandths && drill_thousandths() ? 1000.0 : 100.0;
}

void GerberInterpreter::drill_command(char letter, double value) {
    if (letter != 'X' && letter != 'Y') {
        return;
    }
    double coordinate = value / drill_divisor();
    if (gbr_mode == GbrMode::drill_preview) {
        // The margin of 5 is added after scaling and does not grow with it: 250 in hundredths at
        // scale 4 gives 2.5 * 4 + 5 = 15.
        coordinate = coordinate * gbr_scale + 5;
    }
    if (letter == 'X') {
        gbr_x = coordinate;
        return;
    }
    gbr_y = coordinate;
    // Y completes a hole. A line with Y alone drills at the last X, and a line with X alone drills
    // nothing.
    if (sink != nullptr) {
        sink->hole(*this);
    }
}

}  // namespace mirtak
