#include "core/termination_signals.h"

#include <csignal>
#include <cstdlib>
#include <exception>

#include "port/lpt_port_connection.h"

namespace mirtak {

namespace {

// SIGPIPE too: output whose reader has gone (a console piped into a pager that was closed) would
// otherwise end the process at its next write, in the middle of a motion.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// A fault of the program itself ends it at once, but not before the machine is released.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile std::sig_atomic_t requested_by = 0;

// Only async-signal-safe calls here: the emergency release writes through the channel's raw
// road (an ioctl or an out instruction), and a signal whose handler is the default one again
// ends the process as the signal would have, once this handler returns.
void on_signal(int signal) {
    if (requested_by == 0) {
        requested_by = signal;
        return;
    }
    release_armed_port();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void on_crash(int signal) {
    release_armed_port();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[noreturn]] void on_terminate() {
    release_armed_port();
    // Released once: the abort then ends the process as it would have.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void install_termination_handlers() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    // A pacing wait or a read interrupted by the first signal carries on; the request is seen at
    // the next step.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = on_crash;
    sigemptyset(&crash.sa_mask);
    for (const int signal : kCrashSignals) {
        sigaction(signal, &crash, nullptr);
    }
    std::set_terminate(on_terminate);
    // A library that ends the process with exit() skips the program's own shut-down: the window
    // system's library does so when its display connection breaks. The armed port is released on
    // the way out; a program that ends normally has destroyed its port by then, and nothing is
    // written.
    [[maybe_unused]] static const bool at_exit = std::atexit(release_armed_port) == 0;
}

bool termination_requested() {
    return requested_by != 0;
}

int termination_signal() {
    return requested_by;
}

bool termination_due(const Machine& m) {
    return termination_requested() && m.state.handler_depth == 0;
}

}  // namespace mirtak
