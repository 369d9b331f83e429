#pragma once

#include <filesystem>
#include <string>

namespace mirtak {

// How the operator's session ended, as the console's summary says it.
// How a session ended. SettingsUnread: cfg.ini was not read, so no motion could run.
enum class RunOutcome { Finished, Stopped, Signalled, Error, PortFailure, SettingsUnread };

std::string outcome_line(RunOutcome outcome);

// Where the work table picture went and what its colours mean.
std::string picture_line(const std::filesystem::path& picture);

}  // namespace mirtak
