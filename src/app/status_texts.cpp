#include "app/status_texts.h"

#include <cmath>

#include "common/number_text.h"
#include "core/step_generator.h"

namespace mirtak {

std::string position_text(double mm) {
    // The 7-decimal rounding first takes away the binary noise that steps of 1/steps_per_mm
    // accumulate, so that a half at the fifth decimal rounds to even as written.
    const double seven = static_cast<double>(std::nearbyint(static_cast<long double>(mm) * 1e7L) / 1e7L);
    return format_fixed4(std::isfinite(seven) ? seven : mm, locale_decimal_separator());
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
            return limit_x_free(m) ? "" : "kX";
        case 4:
            return limit_y_free(m) ? "" : "kY";
        case 5:
            return limit_z_free(m) ? "" : "kZ";
        case 6:
            return limit_max_free(m) ? "" : "max";
        default:
            return "";
    }
}

std::string status_bar_line(Machine& m) {
    std::string line = panel_paint_text(m, 0) + " " + panel_paint_text(m, 1) + " " +
                       panel_paint_text(m, 2) + " |";
    for (int panel = 3; panel <= 6; ++panel) {
        const std::string text = panel_paint_text(m, panel);
        if (!text.empty()) {
            line += " " + text;
        }
    }
    return line;
}

}  // namespace mirtak
