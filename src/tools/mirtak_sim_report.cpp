/*
 * Builds the report text by hand, one member per line in a fixed order, from the session's data
 * and the measured motion. The helpers supply the axis values, and the caller adds the commas and
 * closing braces.
 */
#include "tools/mirtak_sim_report.h"

#include "common/number_text.h"

namespace mirtak {

namespace {

// Leaves the object open for the caller to close: steps of 1, 2 and 3 give {"x": 1, "y": 2, "z": 3
// without the brace, which lets switch_trips append its max.
std::string per_axis(const AxisTable<std::int64_t>& n) {
    return "{\"x\": " + std::to_string(n[AXIS_X]) + ", \"y\": " + std::to_string(n[AXIS_Y]) +
           ", \"z\": " + std::to_string(n[AXIS_Z]);
}

std::string extent(const MeasuredMotion& m, int axis) {
    return "[" + format_point_fixed(m.low[axis], 4) + ", " + format_point_fixed(m.high[axis], 4) +
           "]";
}

}  // namespace

std::string report_json(const ReportSession& session, const MeasuredMotion& m) {
    std::string out = "{\n";
    // Put in without escaping, so the clock's name must hold no quote or backslash.
    out += "  \"clock\": \"" + session.clock + "\",\n";
    out += "  \"time_s\": " + format_point_fixed(session.time_s, 6) + ",\n";
    out += "  \"motion_s\": " + format_point_fixed(m.motion_s, 6) + ",\n";
    out += "  \"steps\": " + per_axis(m.steps) + "},\n";
    out += "  \"work_mm\": " + format_point_fixed(m.work_mm, 3) + ",\n";
    out += "  \"travel_mm\": " + format_point_fixed(m.travel_mm, 3) + ",\n";
    out += "  \"lifts\": " + std::to_string(m.lifts) + ",\n";
    out += "  \"plunges\": " + std::to_string(m.plunges) + ",\n";
    out += "  \"extent_mm\": {\"x\": " + extent(m, AXIS_X) + ", \"y\": " + extent(m, AXIS_Y) +
           ", \"z\": " + extent(m, AXIS_Z) + "},\n";
    out += "  \"switch_trips\": " + per_axis(m.switch_trips) +
           ", \"max\": " + std::to_string(m.max_switch_trips) + "},\n";
    out += "  \"faults\": " + per_axis(m.faults) + "},\n";
    // The key is left out, not written as zeros, when lost steps were not modelled.
    if (m.lost) {
        out += "  \"lost\": " + per_axis(*m.lost) + "},\n";
    }
    out += "  \"port_failed\": " + std::string(session.port_failed ? "true" : "false") + ",\n";
    out += "  \"spindle_switchings\": " + std::to_string(m.spindle_switchings) + ",\n";
    out += "  \"spindle_on_s\": " + format_point_fixed(m.spindle_on_s, 6) + "\n";
    out += "}\n";
    return out;
}

}  // namespace mirtak
