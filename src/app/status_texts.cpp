/*
 * Builds the status bar's texts from the machine state as it stands at the moment of the call.
 * Positions go through two decimal roundings done in integers, and a switch text is empty while
 * its switch is free, which the one-line summary relies on to leave it out.
 */
#include "app/status_texts.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/number_text.h"
#include "core/step_generator.h"

namespace mirtak {

std::string position_text(double mm) {
    // The 7-decimal rounding takes away the binary noise that steps of 1/steps_per_mm accumulate;
    // the 4-decimal rounding is then made on those decimal digits, so that a half at the fifth
    // decimal rounds to even as written.
    const char separator = locale_decimal_separator();
    const long double scaled = std::nearbyint(static_cast<long double>(mm) * 1e7L);
    // Written as a negated comparison so that NaN lands here too; below 9e18 the cast to a 64-bit
    // integer cannot overflow.
    if (!(std::fabs(scaled) < 9e18L)) {
        return format_fixed4(mm, separator);
    }
    const auto sevenths = static_cast<std::int64_t>(scaled);
    std::int64_t fourths = sevenths / 1000;
    const std::int64_t rest = std::llabs(sevenths % 1000);
    // 1.00005 gives 10000500, so fourths is 10000 with rest 500 and stays, while 1.00015 gives
    // 10001 with rest 500 and goes up to 10002.
    if (rest > 500 || (rest == 500 && fourths % 2 != 0)) {
        // The sign comes from sevenths because the division truncates toward zero: -600 leaves
        // fourths at 0, which must become -1.
        fourths += sevenths < 0 ? -1 : 1;
    }
    return format_fixed4(static_cast<double>(fourths) / 1e4, separator);
}

std::string panel_paint_text(Machine& m, int panel) {
    switch (panel) {
        case 0:
            return "X=" + position_text(m.state.pos_x);
        case 1:
            return "Y=" + position_text(m.state.pos_y);
        case 2:
            return "Z=" + position_text(m.state.pos_z);
        case 3:
            return std::string(limit_x_free(m) ? "" : switch_name(AXIS_X, -1));
        case 4:
            return std::string(limit_y_free(m) ? "" : switch_name(AXIS_Y, -1));
        case 5:
            return std::string(limit_z_free(m) ? "" : switch_name(AXIS_Z, -1));
        case 6:
            return std::string(limit_max_free(m) ? "" : switch_name(AXIS_X, +1));
        default:
            return "";
    }
}

std::string status_bar_line(Machine& m) {
    std::string line =
        panel_paint_text(m, 0) + " " + panel_paint_text(m, 1) + " " + panel_paint_text(m, 2);
    std::string switches;
    for (int panel = 3; panel <= 6; ++panel) {
        const std::string text = panel_paint_text(m, panel);
        if (!text.empty()) {
            switches += (switches.empty() ? "" : ", ") + text;
        }
    }
    return line + " switches: " + (switches.empty() ? "none" : switches);
}

}  // namespace mirtak
