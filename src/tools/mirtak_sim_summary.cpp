/*
 * Words the closing lines of the console's summary: one function maps the run's outcome to a text,
 * the other joins the picture's path to a key of its colours.
 */
#include "tools/mirtak_sim_summary.h"

namespace mirtak {

std::string outcome_line(RunOutcome outcome, const MachineState::StopCause& stop) {
    // With no default label a compiler can warn when a new outcome lacks its text; a value outside
    // the list falls through to the empty string below.
    switch (outcome) {
        case RunOutcome::Finished:
            return "result: finished";
        case RunOutcome::Stopped:
            return "result: stopped by STOP or a \"no\" answer";
        case RunOutcome::Suspended:
            return "result: stopped by SIGTSTP (Ctrl-Z)";
        // The only case that reads stop, so callers may omit it for the others.
        case RunOutcome::LimitSwitch:
            return "result: stopped by the limit switch " + std::string(stop.switch_name) +
                   " at line " + std::to_string(stop.line);
        case RunOutcome::Signalled:
            return "result: stopped by a signal";
        case RunOutcome::Error:
            return "result: ended by an error (see the error line above)";
        case RunOutcome::PortFailure:
            return "result: ended by a port failure (see the message line above)";
        case RunOutcome::SettingsUnread:
            return "result: nothing could move, cfg.ini was not read (see the message line above)";
    }
    return {};
}

std::string picture_line(const std::filesystem::path& picture) {
    return "picture: " + picture.string() +
           " (red: where the tool worked, and drilled holes; grey: travel with the tool raised; "
           "silver: 10 mm grid; blue: table outline)";
}

}  // namespace mirtak
