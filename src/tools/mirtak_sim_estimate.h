#pragma once

#include <string>

#include "app/estimate.h"

namespace mirtak {

// The console's report of an estimate, a few lines: the time, the lengths and the tool's ups and
// downs, the steps, the extent against the table, and where the motion leaves the table.
std::string estimate_report(const JobEstimate& e);

// The figures as name=value pairs on one line, for scripts: time_s, work_mm, travel_mm, lifts,
// holes, questions, first_out_line (0 when every move stays on the table), spindle_s.
std::string estimate_pairs(const JobEstimate& e);

}  // namespace mirtak
