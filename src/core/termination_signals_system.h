#pragma once

#include "core/machine.h"

// What the handlers of every system share (termination_signals.cpp) and what each system installs
// them with (termination_signals_linux.cpp, termination_signals_windows.cpp).
namespace mirtak::termination {

// The first ending signal only asks the program to end; a second releases the armed port and ends
// the process as that signal would have.
void on_signal(int signal);

// A fault of the program: release the armed port, then end as the signal would have.
void on_crash(int signal);

// Whether a top-level handler of the operator's input is running now.
bool handler_running() noexcept;

// Gives the system's ending signals and faults to on_signal and on_crash.
void install_system_handlers();

}  // namespace mirtak::termination
