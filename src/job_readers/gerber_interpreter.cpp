/*
 * Executes the commands that split_gerber_line cuts from each line, updating the persistent
 * GerberState and passing drawing or drilling actions to the sink. Coordinates are stored first,
 * and a later D command, or Y in a drill file, acts on them, so the order within a line matters. G
 * codes and a selected aperture stay in force across lines. The caller sets gbr_mode beforehand,
 * since it decides both the command set and the units; with mode none nothing is executed.
 */
#include "job_readers/gerber_interpreter.h"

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
// platform could have rounded. D and G codes are whole already and skip the rounding.
int round_to_int(double value) {
    // NaN fails both comparisons, so the cast below never sees a value outside int's range.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        const int whole = static_cast<int>(value);
        if (whole == value) {
            return whole;
        }
    }
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN is refused too. In the default rounding mode 2.5
    // gives 2 and 3.5 gives 4.
    if (!(rounded >= std::numeric_limits<int>::min() &&
          rounded <= std::numeric_limits<int>::max())) {
        throw_not_an_integer(value);
    }
    return static_cast<int>(rounded);
}

void d_command(GerberInterpreter& gbr, int n) {
    // After G54, D10 makes 10 the current aperture and draws nothing; the D1 that follows strokes.
    // The selection is recorded even without a sink.
    if (gbr.gbr_select_pending) {
        if (gbr.sink != nullptr) {
            gbr.sink->select_aperture(gbr, n);
        }
        gbr.gbr_aperture = n;
        gbr.gbr_select_pending = false;
        return;
    }
    if (gbr.sink == nullptr) {
        return;
    }
    switch (n) {
        case 1:
            if (gbr.gbr_g == 54) {
                gbr.sink->stroke(gbr);
            } else if (gbr.gbr_g == 3) {
                gbr.sink->circle(gbr);
            }
            break;
        case 2:
            gbr.sink->move(gbr);
            break;
        case 3:
            // Only a circular aperture flashes; no aperture, or one outside the table, is none.
            if (ApertureTable::holds(gbr.gbr_aperture) &&
                gbr.aperture_table[gbr.gbr_aperture].shape() == ApertureEntry::kCircle) {
                gbr.sink->flash(gbr, gbr.aperture_table[gbr.gbr_aperture]);
            }
            break;
        default:
            break;
    }
}

void gerber_command(GerberInterpreter& gbr, char letter, double value) {
    // Coordinates first: they are most of the commands of a file.
    if (letter == 'X' || letter == 'Y' || letter == 'I') {
        double coordinate = value / 100;
        if (gbr.gbr_mode == GbrMode::gerber_preview) {
            coordinate *= gbr.gbr_scale;
        }
        (letter == 'X' ? gbr.gbr_x : letter == 'Y' ? gbr.gbr_y : gbr.gbr_i) = coordinate;
    } else if (letter == 'D') {
        d_command(gbr, round_to_int(value));
    } else if (letter == 'G') {
        // The request outlives other G commands; only a D command clears it.
        if (value == 54) {
            gbr.gbr_select_pending = true;
        }
        gbr.gbr_g = round_to_int(value);
    }
}

// An empty std::function throws when called, so it is tested first.
double drill_divisor(const GerberInterpreter& gbr) {
    return gbr.drill_thousandths && gbr.drill_thousandths() ? 1000.0 : 100.0;
}

void drill_command(GerberInterpreter& gbr, char letter, double value) {
    if (letter != 'X' && letter != 'Y') {
        return;
    }
    double coordinate = value / drill_divisor(gbr);
    if (gbr.gbr_mode == GbrMode::drill_preview) {
        // With a scale of 4, X1000 in hundredths is 10 mm and lands at 10 * 4 + 5 = 45.
        coordinate = coordinate * gbr.gbr_scale + 5;
    }
    if (letter == 'X') {
        gbr.gbr_x = coordinate;
        return;
    }
    // Y completes the point: a line with Y alone drills at the previous X, and X alone drills
    // nothing.
    gbr.gbr_y = coordinate;
    if (gbr.sink != nullptr) {
        gbr.sink->hole(gbr);
    }
}

}  // namespace

void GerberInterpreter::out_str(std::string_view line) {
    split_gerber_line(line,
                      [this](std::string_view prefix, double value) { operand(prefix, value); });
}

void GerberInterpreter::operand(std::string_view prefix, double value) {
    // A line that starts with a digit yields an empty prefix, on which front() would be undefined.
    if (prefix.empty()) {
        return;
    }
    switch (gbr_mode) {
        case GbrMode::gerber_preview:
        case GbrMode::gerber_run:
            gerber_command(*this, prefix.front(), value);
            break;
        case GbrMode::drill_preview:
        case GbrMode::drill_run:
            drill_command(*this, prefix.front(), value);
            break;
        case GbrMode::none:
            break;
    }
}

}  // namespace mirtak
