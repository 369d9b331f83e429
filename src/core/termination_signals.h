#pragma once

#include "core/machine.h"

namespace mirtak {

// Installs what leaves the machine safe when the program is ended from outside or by a fault:
// handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, and a terminate handler. The first of
// those signals only asks the program to end (termination_requested): the motion under way stops at
// its next step as after STOP, the handler ends as it does after STOP, and the host then closes the
// main window (FormClose releases the motors). A second signal, a fault of the program (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) and anything that reaches std::terminate end the process at
// once after writing the motors-off bytes to the port that FormCreate armed, where its channel can
// do that from a signal handler. An exit() while that port is still armed writes the same bytes.
void install_termination_handlers();

// Whether a signal asked the program to end; async-signal-safe to set, cheap to ask.
bool termination_requested();

// The signal that asked it (SIGINT...), 0 when none did.
int termination_signal();

// Whether the host should close the main window now: an end was asked for and no handler runs
// (the running one stops at its next step and returns first).
bool termination_due(const Machine& m);

}  // namespace mirtak
