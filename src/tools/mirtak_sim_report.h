#pragma once

#include <string>

#include "tools/mirtak_sim_motion.h"

namespace mirtak {

// The session as the report file gives it besides the motion: the clock it ran on ("virtual" or
// "real"), its length on that clock, and whether the port failed.
struct ReportSession {
    std::string clock;
    double time_s = 0;
    bool port_failed = false;
};

// The report of --report: what the simulated machine measured, as one JSON object, its numbers
// with a '.' whatever the locale.
std::string report_json(const ReportSession& session, const MeasuredMotion& m);

}  // namespace mirtak
