#include "core/termination_signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>

#include "common/fault_stack.h"
#include "core/termination_signals_system.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

namespace {

volatile std::sig_atomic_t handlers_running = 0;

[[noreturn]] void on_terminate() {
    release_armed_port();
    // Released once: the abort then ends the process as it would have.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

namespace termination {

// Atomics, not volatile flags: the motion thread asks them at every step while a handler sets them
// on another thread. Lock-free, so a signal handler may set them.
std::atomic<int> requested_by{0};
std::atomic<int> suspension_requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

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

bool handler_running() noexcept {
    return handlers_running > 0;
}

}  // namespace termination

void install_termination_handlers() {
    // The calling thread's, the main thread's, kept to the very end (a fault in a static
    // destructor finds it too), so it is never destroyed; every other thread makes its own. It
    // lives in static storage rather than on the heap, so that what it holds stays reachable and a
    // leak check at exit does not report it.
    alignas(FaultStack) static unsigned char main_thread_stack[sizeof(FaultStack)];
    [[maybe_unused]] static const FaultStack* const made = new (main_thread_stack) FaultStack;
    termination::install_system_handlers();
    std::set_terminate(on_terminate);
    // A library that ends the process with exit() skips the program's own shut-down: the window
    // system's library does so when its display connection breaks. The armed port is released on
    // the way out; a program that ends normally has destroyed its port by then, and nothing is
    // written.
    [[maybe_unused]] static const bool at_exit = std::atexit(release_armed_port) == 0;
}

int termination_signal() {
    return termination::requested_by;
}

void note_handler_started() noexcept {
    handlers_running = handlers_running + 1;
}

void note_handler_ended() noexcept {
    handlers_running = handlers_running - 1;
}

bool termination_due(const Machine& m) {
    return termination_requested() && m.state.handler_depth == 0;
}

}  // namespace mirtak
