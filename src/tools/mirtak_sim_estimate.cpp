#include "tools/mirtak_sim_estimate.h"

#include <cmath>
#include <cstdio>

namespace mirtak {

namespace {

// A value that rounds to zero is written as 0, whatever its sign.
std::string fixed(double value, int digits) {
    if (std::fabs(value) < 0.5 * std::pow(10.0, -digits)) {
        value = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string count(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string estimate_report(const JobEstimate& e) {
    std::string out = "estimate: " + fixed(e.time_s, 3) + " s, work " + fixed(e.work_mm, 3) +
                      " mm, travel " + fixed(e.travel_mm, 3) + " mm, lifts " + count(e.lifts) +
                      ", plunges " + count(e.plunges) + ", holes " + count(e.holes) +
                      ", questions " + count(e.questions) + "\n";
    out += "estimate: steps X=" + count(e.steps[AXIS_X]) + " Y=" + count(e.steps[AXIS_Y]) +
           " Z=" + count(e.steps[AXIS_Z]) + "\n";
    out += "estimate: extent";
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        out += std::string(" ") + axis_name(axis) + " " + fixed(e.low[axis], 3) + ".." +
               fixed(e.high[axis], 3);
    }
    out += " mm, table " + fixed(e.table[AXIS_X], 0) + " x " + fixed(e.table[AXIS_Y], 0) + " x " +
           fixed(e.table[AXIS_Z], 0) + " mm\n";
    if (e.first_exit) {
        out += "estimate: leaves the table at line " + std::to_string(e.first_exit->line) + ": " +
               axis_name(e.first_exit->axis) + "=" + fixed(e.first_exit->value, 3) + "\n";
    } else {
        out += "estimate: stays on the table\n";
    }
    if (!e.error.empty()) {
        out += "estimate: ended by the error: " + e.error + "\n";
    }
    return out;
}

std::string estimate_pairs(const JobEstimate& e) {
    return "time_s=" + fixed(e.time_s, 6) + " work_mm=" + fixed(e.work_mm, 3) +
           " travel_mm=" + fixed(e.travel_mm, 3) + " lifts=" + count(e.lifts) +
           " holes=" + count(e.holes) + " questions=" + count(e.questions) +
           " first_out_line=" + std::to_string(e.first_exit ? e.first_exit->line : 0) +
           " spindle_s=" + fixed(e.spindle_s, 6);
}

}  // namespace mirtak
