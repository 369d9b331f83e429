// The port is this program's alone for the whole run: the ppdev channel and the direct channel
// claim each ppdev device exclusively before any access, keep the claim until they are destroyed,
// and refuse, naming the device, a port that another program has.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "port/direct_channel.h"
#include "port/lpt_constants.h"
#include "port/ppdev_channel.h"
#include "support/fake_ppdev_kernel.h"

namespace mirtak {
namespace {

using test::FakeKernel;
using test::FakeSystemTree;

// Expected text for a refused port. It carries the device's full path under the tree's own dev
// directory, so a hint that names another port fails the comparison.
std::string busy_hint(const FakeSystemTree& tree, const std::string& name) {
    return "Порт " + (tree.dev() / name).string() + " занят другой программой.";
}

TEST(PpdevExclusiveClaim, IsAskedBeforeTheClaimAndHeldUntilTheChannelGoes) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    {
        PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
        ASSERT_TRUE(channel.is_open());
        // PPEXCL has to come before PPCLAIM: ppdev registers with the port at the first claim, and
        // the exclusive flag counts only if it is set by then.
        EXPECT_EQ(kernel.calls, (std::vector<std::string>{"open parport0 rw", "PPEXCL parport0",
                                                          "PPCLAIM parport0"}));
        kernel.calls.clear();
        std::uint8_t value = 0;
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(channel.write(LPT_SEL_2 | LPT_DATA, static_cast<std::uint8_t>(i)));
            EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_STATUS, value));
        }
        // The claim is held across accesses, so 200 of them must add nothing but data writes and
        // status reads. A claim and release around each access would leave gaps for another
        // program.
        for (const std::string& call : kernel.calls) {
            EXPECT_TRUE(call == "PPWDATA parport0" || call == "PPRSTATUS parport0") << call;
        }

        // A second program on the same port is refused at once, and says which device it is.
        PpdevChannel second(kernel.calls_table(), tree.proc(), tree.dev());
        EXPECT_FALSE(second.is_open());
        EXPECT_EQ(second.open_error(), ENXIO);
        EXPECT_EQ(second.open_hint(), busy_hint(tree, "parport0"));
        // Drops the calls of the second channel's failed opening. It is destroyed first, being
        // declared last, and must add nothing, so the list ends up with the first channel's
        // release and close.
        kernel.calls.clear();
    }
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"PPRELEASE parport0", "close parport0"}));
}

TEST(PpdevExclusiveClaim, APortAnotherProgramHasRegisteredOnIsRefused) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    kernel.registered_elsewhere.insert("parport0");
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_FALSE(channel.is_open());
    EXPECT_EQ(channel.open_hint(), busy_hint(tree, "parport0"));
    // Compared while the channel is still alive: the refused constructor has already closed the
    // device, and there is no PPRELEASE since no claim was won.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"open parport0 rw", "PPEXCL parport0",
                                                      "PPCLAIM parport0", "close parport0"}));
}

// Logs the direct port calls into the kernel's own list, so that one sequence shows how ioperm and
// output are ordered against the ppdev calls. The list must outlive the channel that uses the
// table.
struct FakeIo {
    std::vector<std::string>* calls;

    DirectCalls table() const {
        // The lambdas copy the pointer rather than this, because the FakeIo is a temporary that is
        // gone once the channel is constructed.
        return DirectCalls{
            [log = calls](unsigned long from, unsigned long, int on) {
                char text[32];
                std::snprintf(text, sizeof text, "ioperm %lX %d", from, on);
                log->push_back(text);
                return 0;
            },
            [](std::uint16_t) { return std::uint8_t{0x78}; },
            [log = calls](std::uint8_t value, std::uint16_t port) {
                char text[32];
                std::snprintf(text, sizeof text, "out %X %X", value, port);
                log->push_back(text);
            },
        };
    }
};

TEST(DirectChannelPpdevClaim, ClaimsTheDeviceOfAPortAloneBeforeAnyPortIo) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    {
        DirectChannel channel(FakeIo{&kernel.calls}.table(),
                              PpdevSystem{kernel.calls_table(), tree.proc(), tree.dev()});
        ASSERT_TRUE(channel.is_open());
        EXPECT_TRUE(channel.write(LPT_SEL_2 | LPT_DATA, 0x13));
        // Another program on ppdev cannot take the port meanwhile.
        EXPECT_FALSE(PpdevChannel(kernel.calls_table(), tree.proc(), tree.dev()).is_open());
    }
    // In order: the claim, access to the three standard bases, the write, the other program's
    // refused attempt, then teardown. Access is withdrawn before PPRELEASE, so no port I/O is
    // possible once the claim is given up.
    const std::vector<std::string> expected = {
        "open parport0 rw", "PPEXCL parport0",  "PPCLAIM parport0",   "ioperm 3BC 1",
        "ioperm 378 1",     "ioperm 278 1",     "out 13 378",         "open parport0 rw",
        "PPEXCL parport0",  "PPCLAIM parport0", "close parport0",     "ioperm 3BC 0",
        "ioperm 378 0",     "ioperm 278 0",     "PPRELEASE parport0", "close parport0"};
    EXPECT_EQ(kernel.calls, expected);
}

// The card's port that the operator names is claimed from the kernel as the standard ones are, and
// listed with its device; a card that the operator did not name is left to whoever wants it.
TEST(DirectChannelPpdevClaim, ClaimsTheDeviceOfTheNamedCardAndNoOtherCard) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    tree.add_port("parport1", "53248\t0\n");  // $D000, not named
    tree.add_port("parport2", "57360\t0\n");  // $E010
    FakeKernel kernel;
    {
        DirectChannel channel(FakeIo{&kernel.calls}.table(),
                              PpdevSystem{kernel.calls_table(), tree.proc(), tree.dev()}, 0xE010);
        ASSERT_TRUE(channel.is_open());
        // Three standard bases plus the named card, which therefore sits at index 3 and is
        // addressed by selector 0x40, as the output to E010 below confirms.
        ASSERT_EQ(channel.ports().size(), 4u);
        EXPECT_EQ(channel.ports()[3].name, "$E010 (parport2)");
        EXPECT_TRUE(channel.write(0x40 | LPT_DATA, 0x13));
    }
    const std::vector<std::string> expected = {
        "open parport0 rw", "PPEXCL parport0",    "PPCLAIM parport0", "open parport2 rw",
        "PPEXCL parport2",  "PPCLAIM parport2",   "ioperm 3BC 1",     "ioperm 378 1",
        "ioperm 278 1",     "ioperm E010 1",      "out 13 E010",      "ioperm 3BC 0",
        "ioperm 378 0",     "ioperm 278 0",       "ioperm E010 0",    "PPRELEASE parport0",
        "close parport0",   "PPRELEASE parport2", "close parport2"};
    EXPECT_EQ(kernel.calls, expected);

    // Busy, it keeps the channel closed.
    tree.add_port("parport2", "57360\t0\n", "lp2\n");
    kernel.calls.clear();
    DirectChannel busy(FakeIo{&kernel.calls}.table(),
                       PpdevSystem{kernel.calls_table(), tree.proc(), tree.dev()}, 0xE010);
    // parport0 is free here, so one busy device is enough to keep the whole channel closed, and
    // the hint has to name parport2.
    EXPECT_FALSE(busy.is_open());
    EXPECT_EQ(busy.open_hint(), busy_hint(tree, "parport2"));
}

TEST(DirectChannelPpdevClaim, APortThatIsNotOursLeavesTheChannelClosedWithoutPortIo) {
    struct Case {
        const char* what;
        std::string active;  // devices/active of the port
        bool registered_elsewhere;
        int expected_error;
    };
    // The two refusals show up differently: a holder listed in devices/active gives EBUSY, while a
    // registered but idle driver leaves that text at none and appears as ENXIO.
    const std::vector<Case> cases = {
        {"another program holds it", "ppdev0\n", false, EBUSY},
        {"the printer driver is registered on it", "none\n", true, ENXIO},
    };
    for (const Case& c : cases) {
        FakeSystemTree tree;
        tree.add_port("parport0", "888\t0\n", c.active);
        FakeKernel kernel;
        if (c.registered_elsewhere) {
            kernel.registered_elsewhere.insert("parport0");
        }
        {
            DirectChannel channel(FakeIo{&kernel.calls}.table(),
                                  PpdevSystem{kernel.calls_table(), tree.proc(), tree.dev()});
            EXPECT_FALSE(channel.is_open()) << c.what;
            EXPECT_EQ(channel.open_error(), c.expected_error) << c.what;
            EXPECT_EQ(channel.open_hint(), busy_hint(tree, "parport0")) << c.what;
            EXPECT_FALSE(channel.write(LPT_SEL_2 | LPT_DATA, 0x13)) << c.what;
        }
        // rfind with position 0 matches just at the start of the text, so npos means the entry
        // does not begin with that word. The channel is already destroyed, so its teardown is
        // covered too.
        for (const std::string& call : kernel.calls) {
            EXPECT_EQ(call.rfind("ioperm", 0), std::string::npos) << c.what << ": " << call;
            EXPECT_EQ(call.rfind("out", 0), std::string::npos) << c.what << ": " << call;
        }
    }
}

TEST(DirectChannelPpdevClaim, APortWithoutADeviceNodeNeedsNoClaim) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    // Without a node there is nothing to claim through ppdev, so ENOENT does not count as a
    // refusal and the write still goes out directly.
    kernel.open_errors["parport0"] = ENOENT;
    DirectChannel channel(FakeIo{&kernel.calls}.table(),
                          PpdevSystem{kernel.calls_table(), tree.proc(), tree.dev()});
    EXPECT_TRUE(channel.is_open());
    EXPECT_TRUE(channel.write(LPT_SEL_2 | LPT_DATA, 0x13));
}

}  // namespace
}  // namespace mirtak
