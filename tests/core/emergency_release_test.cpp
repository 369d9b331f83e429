// A fault or a second signal before the first motion (during the port detection, with the port
// panel's test byte on the port, with a message box open) releases the port the machine is on.
// Each case runs in a child process whose out instructions reach the test through a pipe.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/startup.h"
#include "core/termination_signals.h"
#include "port/direct_channel.h"
#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"
#include "support/piped_child.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

int out_pipe = -1;
// The out instruction on which the child sends itself two SIGTERMs; 0: never.
std::uint16_t signal_at_port = 0;
std::uint8_t signal_at_value = 0;
std::map<std::uint16_t, std::uint8_t> latches;  // a machine's port at $378 only

struct Out {
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Out&) const = default;
};

DirectCalls piped_io() {
    return DirectCalls{
        [](unsigned long, unsigned long, int) { return 0; },
        [](std::uint16_t port) {
            const auto it = latches.find(port);
            return it != latches.end() ? it->second : std::uint8_t{0xFF};
        },
        [](std::uint8_t value, std::uint16_t port) {
            if (port == LPT_BASE_2) {
                latches[port] = value;
            }
            const unsigned char bytes[3] = {static_cast<unsigned char>(port >> 8),
                                            static_cast<unsigned char>(port & 0xFF), value};
            if (::write(out_pipe, bytes, sizeof bytes) != sizeof bytes) {
                ::_exit(3);
            }
            if (port == signal_at_port && value == signal_at_value) {
                std::raise(SIGTERM);
                std::raise(SIGTERM);
            }
        },
    };
}

// Runs FormCreate and then `after` in a child with the handlers installed; returns every out
// instruction of the child. The settings folder is the parent's to remove: a signal ends the child
// without its destructors.
std::vector<Out> run_child(const std::function<void(Machine&)>& after) {
    TempFolder folder;
    folder.write("cfg.ini", "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\n");
    PipedChild child([&after, &folder](int out) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        out_pipe = out;
        install_termination_handlers();
        Forms forms;
        HeadlessHost host;
        Machine m(forms, host, folder.path(), [] {
            return std::make_unique<TLptPortConnection>(
                std::make_unique<DirectChannel>(piped_io()));
        });
        FormCreate(m, {});
        after(m);
        return 0;
    });
    if (!child.started()) {
        ADD_FAILURE() << "pipe or fork";
        return {};
    }
    const std::string bytes = child.read_rest();
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.signal, SIGTERM) << "exit code " << end.exit_code;
    std::vector<Out> outs;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const auto byte = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        outs.push_back(Out{static_cast<std::uint16_t>(byte(i) << 8 | byte(i + 1)), byte(i + 2)});
    }
    return outs;
}

std::vector<Out> last_three(const std::vector<Out>& outs) {
    return outs.size() < 3 ? outs : std::vector<Out>(outs.end() - 3, outs.end());
}

const std::vector<Out> kReleaseAt378 = {{0x378, 0x00}, {0x378, 0x70}, {0x378, 0x00}};

TEST(EmergencyReleaseBeforeAnyMotion, ASecondSignalAfterStartUpReleasesTheChosenPort) {
    const std::vector<Out> outs = run_child([](Machine& m) {
        if (m.form.ComboBox1.text() != "$378") {
            ::_exit(6);
        }
        // The port panel's test byte: spindle on, X latch line high.
        m.port_connection->WriteRegister(LPT_SEL_2, LPT_DATA, 0x91);
        // Something else was written last, as the panel may do on another port.
        m.port_connection->WriteRegister(LPT_SEL_3, LPT_CONTROL, 0x04);
        std::raise(SIGTERM);
        std::raise(SIGTERM);
    });
    ASSERT_GE(outs.size(), 4u);
    EXPECT_EQ(outs[outs.size() - 5], (Out{0x378, 0x91}));
    EXPECT_EQ(last_three(outs), kReleaseAt378);
}

TEST(EmergencyReleaseBeforeAnyMotion, ASecondSignalDuringTheDetectionReleasesTheProbedPort) {
    // The probe of $378 has just written 0xAA: spindle bit and coil patterns on the port.
    signal_at_port = LPT_BASE_2;
    signal_at_value = 0xAA;
    const std::vector<Out> outs = run_child([](Machine&) { ::_exit(5); });
    signal_at_port = 0;
    ASSERT_GE(outs.size(), 4u);
    EXPECT_EQ(outs[outs.size() - 4], (Out{0x378, 0xAA}));
    EXPECT_EQ(last_three(outs), kReleaseAt378);
}

}  // namespace
}  // namespace mirtak
