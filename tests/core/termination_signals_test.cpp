// The endings that cannot run the program's own shut-down: a second signal, a fault (a stack
// overflow on any of the program's threads too) and std::terminate still release the machine
// through the armed port. Each case runs in a child process, whose port writes reach the test
// through a pipe (write(2) is async-signal-safe).

#include "core/termination_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/motion_thread.h"
#include "core/step_generator.h"
#include "port/direct_channel.h"
#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"
#include "port/port_log.h"
#include "support/piped_child.h"

namespace mirtak {
namespace {

int out_pipe = -1;  // the child's end; -1 while the port object is being built
// Set: the next out instruction off the main thread, once in the pipe, overflows the stack of the
// thread making it.
volatile std::sig_atomic_t overflow_at_next_out = 0;
// Never reached; it only gives the recursion an end the compiler cannot see through.
volatile int deepest = -1;

// Deeper and deeper until the stack runs out. The frame's bytes are used after the call, so that
// the call cannot become a jump.
int overflow_the_stack(int depth) {
    volatile char frame[512];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    if (depth == deepest) {
        return 0;
    }
    return overflow_the_stack(depth + 1) + frame[depth % sizeof frame];
}

// A direct channel whose out instructions are sent down the pipe as (port low byte, value).
DirectCalls piped_io() {
    return DirectCalls{
        [](unsigned long, unsigned long, int) { return 0; },
        [](std::uint16_t) { return std::uint8_t{0x00}; },
        [](std::uint8_t value, std::uint16_t port) {
            if (out_pipe >= 0) {
                const unsigned char bytes[2] = {static_cast<unsigned char>(port & 0xFF), value};
                if (::write(out_pipe, bytes, sizeof bytes) != sizeof bytes) {
                    ::_exit(3);
                }
            }
            if (overflow_at_next_out != 0 && ::gettid() != ::getpid()) {
                overflow_at_next_out = 0;
                overflow_the_stack(0);
            }
        },
    };
}

struct Ending {
    std::vector<unsigned char> writes;  // (port low byte, value) pairs
    int signal = 0;                     // the signal that ended the child, 0 when it exited
    bool stopped = false;               // whether it stopped (then it was continued)
};

// Runs `end` in a child with the handlers installed and a port armed whose emergency release is
// 0x00, 0x50, 0x00 at $378. With `continue_when_stopped` the child is expected to stop, and is
// continued.
Ending run_child(const std::function<void()>& end, bool continue_when_stopped = false) {
    PipedChild child([&end](int out) {
        // SIGQUIT and SIGABRT would leave a core file behind.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        TLptPortConnection port(std::make_unique<DirectChannel>(piped_io()));
        port.set_emergency_release(LPT_SEL_2, 0x50);
        port.arm_emergency_release();
        install_termination_handlers();
        out_pipe = out;
        end();
        return 0;
    });
    if (!child.started()) {
        ADD_FAILURE() << "pipe or fork";
        return {};
    }
    Ending e;
    if (continue_when_stopped) {
        e.stopped = child.wait_stopped();
        child.send(SIGCONT);
    }
    const std::string bytes = child.read_rest();
    e.writes.assign(bytes.begin(), bytes.end());
    e.signal = child.wait().signal;
    return e;
}

const std::vector<unsigned char> kReleaseAt378 = {0x78, 0x00, 0x78, 0x50, 0x78, 0x00};

// Every signal whose default action ends the process (the terminal's, a service manager's, a
// reader gone, a CPU-time limit's, the real-time ones): the first only asks for the end, and a
// second releases the machine and ends the process at once.
TEST(TerminationSignalsTest, ASecondSignalReleasesTheMachineAndEndsAtOnce) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                             SIGXCPU, SIGPWR, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGSTKFLT, SIGIO,
                             SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
        const Ending e = run_child([signal] {
            std::raise(signal);
            // The first signal only asks: the program is still here, nothing was written.
            if (!termination_requested() || termination_signal() != signal) {
                ::_exit(4);
            }
            std::raise(signal);
            ::_exit(5);
        });
        EXPECT_EQ(e.signal, signal);
        EXPECT_EQ(e.writes, kReleaseAt378) << "signal " << signal;
    }
}

// A write beyond a file-size limit fails with EFBIG and the program carries on to handle it.
TEST(TerminationSignalsTest, AFileSizeLimitMakesAWriteFailInsteadOfEndingTheProcess) {
    const Ending e = run_child([] {
        std::raise(SIGXFSZ);
        ::_exit(termination_requested() ? 4 : 0);
    });
    EXPECT_EQ(e.signal, 0);
    EXPECT_TRUE(e.writes.empty());
}

// Ctrl-Z with no handler running: the machine is released before the process stops, and it
// carries on when continued.
TEST(TerminationSignalsTest, AStopSignalOutsideAHandlerReleasesTheMachineBeforeStopping) {
    const Ending e = run_child(
        [] {
            std::raise(SIGTSTP);
            ::_exit(termination_requested() ? 4 : 0);
        },
        true);
    EXPECT_TRUE(e.stopped);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.writes, kReleaseAt378);
}

TEST(TerminationSignalsTest, AFaultOfTheProgramReleasesTheMachineAndEndsAtOnce) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const Ending e = run_child([signal] {
            std::raise(signal);
            ::_exit(5);
        });
        EXPECT_EQ(e.signal, signal);
        EXPECT_EQ(e.writes, kReleaseAt378) << "signal " << signal;
    }
}

std::vector<unsigned char> last_writes(const std::vector<unsigned char>& writes, std::size_t n) {
    return writes.size() < n ? writes : std::vector<unsigned char>(writes.end() - n, writes.end());
}

// A stack overflow leaves no room for the fault handler on the stack that overflowed: it runs on
// the thread's own alternate stack, on the main thread and on each thread the program starts (the
// motion thread, which blocks every other signal, and the port log's writer here).
TEST(TerminationSignalsTest, AStackOverflowOnAnyThreadReleasesTheMachine) {
    const Ending main_thread = run_child([] { ::_exit(overflow_the_stack(0) == 0 ? 4 : 5); });
    EXPECT_EQ(main_thread.signal, SIGSEGV);
    EXPECT_EQ(main_thread.writes, kReleaseAt378) << "main thread";

    // The first step's first byte on the motion thread overflows its stack. The machine's port,
    // built last, is the armed one, and the step made its release that of the phase drivers.
    const Ending motion_thread = run_child([] {
        Forms forms;
        HeadlessHost host({.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0});
        Machine m(forms, host, ".", [] {
            return std::make_unique<TLptPortConnection>(
                std::make_unique<DirectChannel>(piped_io()));
        });
        m.port_connection = m.make_port();
        m.form.ComboBox1.add_item("$378");
        m.form.ComboBox1.set_item_index(0);
        m.state.steps_per_mm = {400, 400, 400};
        MotionThread motion;
        m.executor = &motion;
        m.port_connection->share_between_threads();
        overflow_at_next_out = 1;
        lpt_out(m, AXIS_X, 10, 5);
        ::_exit(5);
    });
    EXPECT_EQ(motion_thread.signal, SIGSEGV);
    const std::vector<unsigned char> released_phase_drivers = {0x78, 0x00, 0x78, 0x70, 0x78, 0x00};
    EXPECT_EQ(last_writes(motion_thread.writes, 6), released_phase_drivers) << "motion thread";
    // The step's byte that overflowed the stack came before.
    EXPECT_GT(motion_thread.writes.size(), 6u);

    // The port log's sink overflows the stack of the thread that writes the lines.
    const Ending log_writer = run_child([] {
        PortLog log([](std::string_view) { overflow_the_stack(0); }, PortLog::Writing::own_thread);
        log.add(0, PortAccess{true, LPT_SEL_2 | LPT_DATA, 0x91, true});
        log.flush();
        ::pause();
        ::_exit(5);
    });
    EXPECT_EQ(log_writer.signal, SIGSEGV);
    EXPECT_EQ(log_writer.writes, kReleaseAt378) << "port log writer";
}

TEST(TerminationSignalsTest, AnythingThatReachesTerminateReleasesTheMachine) {
    const Ending e = run_child([] { std::terminate(); });
    EXPECT_EQ(e.signal, SIGABRT);
    EXPECT_EQ(e.writes, kReleaseAt378);
}

// A library may end the process with exit() while the port is armed, as the window system's does
// when the display goes away in the middle of a jog.
TEST(TerminationSignalsTest, AnExitThatSkipsTheShutDownReleasesTheMachine) {
    const Ending e = run_child([] { std::exit(1); });
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.writes, kReleaseAt378);
}

}  // namespace
}  // namespace mirtak
