#include <atomic>
#include <csignal>
#include <vector>

#include "core/step_generator.h"
#include "core/termination_signals.h"
#include "core/termination_signals_system.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

namespace {

// Every signal whose default action ends the process. SIGPIPE too: output whose reader has gone (a
// console piped into a pager that was closed) would otherwise end the process at its next write,
// in the middle of a motion. SIGXCPU comes from a CPU-time limit, which the pacing's busy wait
// reaches; the kernel sends it again every second until the hard limit kills the process.
std::vector<int> termination_signal_list() {
    std::vector<int> list = {
        SIGINT,    SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
        SIGXCPU,   SIGPWR,  SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
    };
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        list.push_back(signal);
    }
    return list;
}

// A fault of the program itself ends it at once, but not before the machine is released.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Ctrl-Z. With no handler running the machine stands: release it and stop. A running motion is
// stopped at its next step instead (suspend_if_requested), so that no byte of a step in progress
// reaches the port after the release.
void on_suspend(int) {
    if (termination::handler_running()) {
        termination::suspension_requested = 1;
        return;
    }
    release_armed_port();
    std::raise(SIGSTOP);
}

}  // namespace

void termination::install_system_handlers() {
    const std::vector<int> signals = termination_signal_list();
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) {
        sigaddset(&action.sa_mask, signal);
    }
    // A pacing wait or a read interrupted by the first signal carries on; the request is seen at
    // the next step.
    action.sa_flags = SA_RESTART;
    for (const int signal : signals) {
        sigaction(signal, &action, nullptr);
    }
    // A write beyond a file-size limit (the console's port log) then fails, and is handled as a
    // failed write, instead of ending the process with the machine running.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    struct sigaction suspend {};
    suspend.sa_handler = on_suspend;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &suspend, nullptr);
    // On the faulting thread's own alternate stack (FaultStack): a stack overflow leaves no room
    // on the stack that overflowed.
    struct sigaction crash {};
    crash.sa_handler = on_crash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_ONSTACK;
    for (const int signal : kCrashSignals) {
        sigaction(signal, &crash, nullptr);
    }
}

void termination::carry_out_suspension(Machine& m) {
    suspension_requested = 0;
    // As STOP does: the motion ends and stays ended after the process is continued. The job it
    // belonged to then ends without another step: nothing moves and the spindle stays off until
    // the operator acts.
    m.state.stop_flag = true;
    m.state.stopped_by({MachineState::StopCause::Kind::suspension, {}, 0});
    motors_off(m);
    std::raise(SIGSTOP);
}

}  // namespace mirtak
