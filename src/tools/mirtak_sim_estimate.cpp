/*
 * Formats a finished job estimate as text in two forms, one to be read and one for scripts,
 * without computing anything but the choice of what to print. Both take their figures from the
 * same JobEstimate, so they agree up to the number of decimals.
 */
#include "tools/mirtak_sim_estimate.h"

#include "common/number_text.h"

namespace mirtak {

namespace {

std::string count(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string estimate_report(const JobEstimate& e) {
    std::string out = "estimate: " + format_point_fixed(e.time_s, 3) + " s, work " +
                      format_point_fixed(e.work_mm, 3) + " mm, travel " +
                      format_point_fixed(e.travel_mm, 3) + " mm, lifts " + count(e.lifts) +
                      ", plunges " + count(e.plunges) + ", holes " + count(e.holes) +
                      ", questions " + count(e.questions) + "\n";
    // The per-axis arrays are indexed by the axis constants themselves, without subtracting one.
    out += "estimate: steps X=" + count(e.steps[AXIS_X]) + " Y=" + count(e.steps[AXIS_Y]) +
           " Z=" + count(e.steps[AXIS_Z]) + "\n";
    out += "estimate: extent";
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        // A low of 0 and a high of 12.5 come out as 0.000..12.500.
        out += std::string(" ") + axis_name(axis) + " " + format_point_fixed(e.low[axis], 3) +
               ".." + format_point_fixed(e.high[axis], 3);
    }
    out += " mm, table " + format_point_fixed(e.table[AXIS_X], 0) + " x " +
           format_point_fixed(e.table[AXIS_Y], 0) + " x " + format_point_fixed(e.table[AXIS_Z], 0) +
           " mm\n";
    if (e.first_exit) {
        out += "estimate: leaves the table at line " + std::to_string(e.first_exit->line) + ": " +
               axis_name(e.first_exit->axis) + "=" + format_point_fixed(e.first_exit->value, 3) +
               "\n";
    } else {
        out += "estimate: stays on the table\n";
    }
    // The error comes after the figures, which are printed even when the estimate ended early.
    if (!e.error.empty()) {
        out += "estimate: ended by the error: " + e.error + "\n";
    }
    return out;
}

// Unlike the report, the line ends without a newline and carries no error text. All the names are
// present whatever the estimate holds, so a script can rely on them.
std::string estimate_pairs(const JobEstimate& e) {
    return "time_s=" + format_point_fixed(e.time_s, 6) +
           " work_mm=" + format_point_fixed(e.work_mm, 3) +
           " travel_mm=" + format_point_fixed(e.travel_mm, 3) + " lifts=" + count(e.lifts) +
           " holes=" + count(e.holes) + " questions=" + count(e.questions) +
           " first_out_line=" + std::to_string(e.first_exit ? e.first_exit->line : 0) +
           " spindle_s=" + format_point_fixed(e.spindle_s, 6);
}

}  // namespace mirtak
