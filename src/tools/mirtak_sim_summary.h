#pragma once

#include <filesystem>
#include <string>

#include "core/machine.h"

namespace mirtak {

// How the operator's session ended, as the console's summary says it.
enum class RunOutcome { Finished, Stopped, Error };

std::string outcome_line(RunOutcome outcome);

// The status bar on one line: "X=… Y=… Z=… switches: " and the tripped switches as the status
// bar names them ("kX, kY"), or "none". The switches are read now.
std::string status_summary_line(Machine& m);

// Where the work table picture went and what its colours mean.
std::string picture_line(const std::filesystem::path& picture);

}  // namespace mirtak
