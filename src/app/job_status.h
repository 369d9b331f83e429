#pragma once

#include <cstdint>
#include <string>

#include "core/machine.h"

namespace mirtak {

// The status bar's last panel, which shows nothing else: the end of a job is told there.
inline constexpr int kJobStatusPanel = 7;

// A job's duration as the status bar shows it: whole seconds (halves to even) as "m:ss", or
// "h:mm:ss" from an hour on.
std::string job_duration_text(std::int64_t ticks, std::int64_t frequency);

// At a job's start: the job panel emptied of the last job's report; the host's clock now.
std::int64_t show_job_started(Machine& m);

// At the end of a job that ran to its end (not stopped): "готово" and the time since `started` on
// the job panel, and the beep, so an operator away from the screen hears it too.
void show_job_finished(Machine& m, std::int64_t started);

}  // namespace mirtak
