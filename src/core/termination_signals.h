#pragma once

#include <atomic>

#include "core/machine.h"

namespace mirtak {

// Installs what leaves the machine safe when the program is ended from outside or by a fault:
// handlers for every signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGUSR1/2, SIGALRM, SIGXCPU, SIGPWR, the timers' and the real-time signals and
// the rest), and a terminate handler; SIGXFSZ is ignored, so that a write beyond a file-size limit
// fails as a write. The first of those signals only asks the program to end
// (termination_requested): the motion under way stops at its next step as after STOP, the handler
// ends as it does after STOP, and the host then closes the main window (FormClose releases the
// motors). A second signal, a fault of the program (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
// anything that reaches std::terminate end the process at once after writing the motors-off bytes
// to the armed port, where its channel can do that from a signal handler. An exit() while that port
// is still armed writes the same bytes.
//
// SIGTSTP (Ctrl-Z) stops the process only once the machine is released: while a handler runs, the
// motion ends at its next step as after STOP and the motors are switched off first
// (suspend_if_requested); otherwise the armed port's motors-off bytes are written at once. After
// SIGCONT the stopped motion stays stopped.
void install_termination_handlers();

// Kept by the handler guard, so that the SIGTSTP handler knows whether a motion may be running.
void note_handler_started() noexcept;
void note_handler_ended() noexcept;

namespace termination {

// Set by the signal handlers: the signal that asked the program to end (0: none), and a SIGTSTP
// that waits for suspend_if_requested. Lock-free atomics, as a signal handler sets them and the
// motion thread reads them; asked several times a step, so the questions below are inline.
extern std::atomic<int> requested_by;
extern std::atomic<int> suspension_requested;

// The part of suspend_if_requested that runs when a SIGTSTP waits.
void carry_out_suspension(Machine& m);

}  // namespace termination

// Whether a signal asked the program to end; async-signal-safe to set, cheap to ask.
inline bool termination_requested() {
    return termination::requested_by.load() != 0;
}

// Whether a SIGTSTP waits for suspend_if_requested; as cheap, and safe to ask from any thread.
inline bool suspension_pending() {
    return termination::suspension_requested.load() != 0;
}

// Carries out a SIGTSTP that came while a handler ran: stop_flag, motors_off, then the process
// stops until SIGCONT. Every stepping loop asks here before each step.
inline void suspend_if_requested(Machine& m) {
    if (suspension_pending()) {
        termination::carry_out_suspension(m);
    }
}

// The signal that asked it (SIGINT...), 0 when none did.
int termination_signal();

// Whether the host should close the main window now: an end was asked for and no handler runs
// (the running one stops at its next step and returns first).
bool termination_due(const Machine& m);

}  // namespace mirtak
