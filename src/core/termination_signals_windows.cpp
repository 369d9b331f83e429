#include <windows.h>

#include <csignal>

#include "core/termination_signals.h"
#include "core/termination_signals_system.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

namespace {

// The ending signals Windows' C library knows: Ctrl-C, Ctrl-Break and a raised SIGTERM.
constexpr int kEndingSignals[] = {SIGINT, SIGBREAK, SIGTERM};

// A fault of the program itself ends it at once, but not before the machine is released.
constexpr int kCrashSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};

// How long the program is given to close by itself (FormClose releases the motors) when the
// console window is closed or the session ends; the system ends the process soon after this
// handler returns, and waits about five seconds at most.
constexpr DWORD kCloseGraceMs = 2000;

// The C library puts back the default action before it calls a handler, so the handler is given
// the signal again first: a second one then releases the machine instead of ending the process
// with the motors held.
void on_ending_signal(int signal) {
    std::signal(signal, on_ending_signal);
    termination::on_signal(signal);
}

// The console's own endings that reach no signal handler. Ctrl-C and Ctrl-Break go on to the C
// library, which raises SIGINT and SIGBREAK.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
        return FALSE;
    }
    if (!termination_requested()) {
        termination::on_signal(SIGTERM);
    }
    // The process ends during this wait once the program has closed; else the machine is
    // released from here before the system ends it.
    Sleep(kCloseGraceMs);
    release_armed_port();
    return TRUE;
}

}  // namespace

void termination::install_system_handlers() {
    for (const int signal : kEndingSignals) {
        std::signal(signal, on_ending_signal);
    }
    for (const int signal : kCrashSignals) {
        std::signal(signal, termination::on_crash);
    }
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// Nothing stops a process on Windows, so no suspension is ever asked for and none is carried out.
void termination::carry_out_suspension(Machine&) {}

}  // namespace mirtak
