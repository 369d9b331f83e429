// The endings Windows has: a second Ctrl-C, Ctrl-Break or SIGTERM, a fault and std::terminate
// release the machine through the armed port before the process ends. Each case runs in a child
// process of its own (a death test), whose emergency writes reach its standard error.

#include <io.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "core/termination_signals.h"
#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"
#include "port/port_channel.h"

namespace mirtak {
namespace {

// A port whose registers read 0 and whose emergency writes are told on standard error as
// "address:value " in hexadecimal, with no allocation, as a signal handler may.
class ToldChannel : public PortChannel {
  public:
    std::string name() const override { return "told"; }
    bool is_open() const override { return true; }
    bool read(std::uint8_t, std::uint8_t& value) override {
        value = 0;
        return true;
    }
    bool write(std::uint8_t, std::uint8_t) override { return true; }
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override {
        constexpr char kDigits[] = "0123456789abcdef";
        const char text[] = {kDigits[address >> 4], kDigits[address & 15], ':',
                             kDigits[value >> 4],   kDigits[value & 15],   ' '};
        return ::_write(2, text, sizeof text) == sizeof text;
    }
};

// The motors-off bytes in the data register of the port at $378 (address byte LPT_SEL_2), as the
// port's emergency release writes them.
constexpr const char* kReleaseAt378 = "20:00 20:50 20:00 ";

// The C library ends a process whose signal has the default action with this code.
constexpr int kEndedBySignal = 3;

// Builds the armed port and installs the handlers, then runs `end`.
template <typename End>
void with_armed_port(End end) {
    TLptPortConnection port(std::make_unique<ToldChannel>());
    port.set_emergency_release(LPT_SEL_2, 0x50);
    port.arm_emergency_release();
    install_termination_handlers();
    end();
    std::_Exit(0);
}

TEST(TerminationSignalsWindows, ASecondSignalReleasesTheMachineAndEndsAtOnce) {
    for (const int signal : {SIGINT, SIGBREAK, SIGTERM}) {
        EXPECT_EXIT(with_armed_port([signal] {
                        std::raise(signal);
                        // The first signal only asks: the program is still here, nothing written.
                        if (!termination_requested() || termination_signal() != signal) {
                            std::_Exit(4);
                        }
                        std::raise(signal);
                        std::_Exit(5);
                    }),
                    testing::ExitedWithCode(kEndedBySignal), kReleaseAt378)
            << "signal " << signal;
    }
}

TEST(TerminationSignalsWindows, AFaultOfTheProgramReleasesTheMachineAndEndsAtOnce) {
    for (const int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) {
        EXPECT_EXIT(with_armed_port([signal] {
                        std::raise(signal);
                        std::_Exit(5);
                    }),
                    testing::ExitedWithCode(kEndedBySignal), kReleaseAt378)
            << "signal " << signal;
    }
}

TEST(TerminationSignalsWindows, AnythingThatReachesTerminateReleasesTheMachine) {
    EXPECT_EXIT(with_armed_port([] { std::terminate(); }), testing::ExitedWithCode(kEndedBySignal),
                kReleaseAt378);
}

}  // namespace
}  // namespace mirtak
