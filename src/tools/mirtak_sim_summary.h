#pragma once

#include <filesystem>
#include <string>

#include "core/machine_state.h"

namespace mirtak {

// How the operator's session ended, as the console's summary says it: a limit switch ended a
// job, a SIGTSTP (Ctrl-Z) stopped a motion, cfg.ini was not read so no motion could run.
enum class RunOutcome {
    Finished,
    Stopped,
    Suspended,
    LimitSwitch,
    Signalled,
    Error,
    PortFailure,
    SettingsUnread
};

// `stop` names the switch and the line for LimitSwitch.
std::string outcome_line(RunOutcome outcome, const MachineState::StopCause& stop = {});

// Where the work table picture went and what its colours mean.
std::string picture_line(const std::filesystem::path& picture);

}  // namespace mirtak
