/*
 * Runs the Linux channel on a fake kernel and a fake pair of /proc and /dev trees, so that
 * finding, opening, claiming, transferring and releasing can be checked without a parallel port.
 * The trees say which ports exist, at which base and who holds them; PpdevChannel opens the free
 * ones and gives each a selector, and choose_auto_channel keeps that channel or puts the simulated
 * one in its place. The ports are opened in the constructor, so trees and errors are set up before
 * it, and kernel.calls then shows what was done and in which order. Only the last test goes to a
 * real device.
 */
#include "port/ppdev_channel.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/channel_factory.h"
#include "port/lpt_constants.h"
#include "port/parport_discovery.h"
#include "support/fake_ppdev_kernel.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;
using test::FakeKernel;
using test::FakeSystemTree;

TEST(ParportDiscovery, ReadsTheBaseAddressesTheKernelReports) {
    struct Case {
        std::string text;
        std::optional<std::uint16_t> base;
    };
    // The first number is the base, in decimal: 888 is 0x378, 632 is 0x278 and 956 is 0x3BC.
    // Leading blanks and a missing second number do no harm. 70000 does not fit in 16 bits and
    // gives no base, where a plain cast would wrap it to 4464.
    const std::vector<Case> cases = {
        {"888\t0\n", 888},          {"632\t1656\n", 632}, {"956", 956},
        {"  888 0", 888},           {"", std::nullopt},   {"x888", std::nullopt},
        {"70000\t0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_base_addr(c.text), c.base) << "text \"" << c.text << "\"";
    }

    // The word "none" and an empty text both mean that nobody holds the port; otherwise the
    // holder's name comes back without its line end.
    for (const auto& [text, holder] : std::vector<std::pair<std::string, std::string>>{
             {"none\n", ""}, {"ppdev0\n", "ppdev0"}, {"lp0", "lp0"}, {"", ""}}) {
        EXPECT_EQ(parse_active_device(text), holder) << "text \"" << text << "\"";
    }

    FakeSystemTree tree;
    // Added out of order, because the result has to come back in the order of the port names.
    // parportx has a usable base but no number, and is left out.
    tree.add_port("parport1", "632\t1656\n", "lp0\n");
    tree.add_port("parport0", "888\t1912\n");
    tree.add_port("parport2", "53264\t53256\n");
    tree.add_port("parportx", "956\t0\n");
    const std::vector<ParportDevice> ports = find_parports(tree.proc(), tree.dev());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].base, 0x378);
    EXPECT_EQ(ports[0].device, tree.dev() / "parport0");
    EXPECT_EQ(ports[0].holder, "");
    EXPECT_EQ(ports[1].base, 0x278);
    EXPECT_EQ(ports[1].device, tree.dev() / "parport1");
    EXPECT_EQ(ports[1].holder, "lp0");
    EXPECT_EQ(ports[2].base, 0xD010);
    // A directory that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(find_parports(tree.proc() / "missing", tree.dev()).empty());

    EXPECT_TRUE(find_usb_printers(tree.dev()).empty());
    // Again out of order, with one name that does not belong to a printer: only the lp entries
    // come back, sorted.
    tree.add_usb_printer("lp1");
    tree.add_usb_printer("lp0");
    tree.add_usb_printer("hiddev0");
    EXPECT_EQ(find_usb_printers(tree.dev()),
              (std::vector<fs::path>{tree.dev() / "usb" / "lp0", tree.dev() / "usb" / "lp1"}));
}

TEST(PpdevChannel, ClaimsMapsEachSelectorToItsDeviceAndReleases) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    tree.add_port("parport1", "632\t0\n");
    tree.add_port("parport2", "53264\t0\n");  // a PCI card's port at $D010
    FakeKernel kernel;
    {
        PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
        EXPECT_EQ(channel.name(), "ppdev");
        ASSERT_TRUE(channel.is_open());
        EXPECT_EQ(channel.open_error(), 0);
        // Each port is opened, made exclusive and claimed before the next one is touched. PPEXCL
        // has to come before PPCLAIM, since ppdev does not accept it for a port already claimed.
        EXPECT_EQ(kernel.calls, (std::vector<std::string>{
                                    "open parport0 rw", "PPEXCL parport0", "PPCLAIM parport0",
                                    "open parport1 rw", "PPEXCL parport1", "PPCLAIM parport1",
                                    "open parport2 rw", "PPEXCL parport2", "PPCLAIM parport2"}));
        // Cleared after each step, so that every list below holds the calls of its own step only.
        kernel.calls.clear();

        std::uint8_t value = 0;
        // Each transfer costs one ioctl, and the register picks which: data, status and control
        // have requests of their own. LPT_SEL_2 leads to parport0 at 0x378 and LPT_SEL_3 to
        // parport1 at 0x278.
        EXPECT_TRUE(channel.write(LPT_SEL_2 | LPT_DATA, 0x13));
        EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_DATA, value));
        EXPECT_EQ(value, 0x13);
        EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_STATUS, value));
        EXPECT_EQ(value, 0x78);
        EXPECT_TRUE(channel.write(LPT_SEL_3 | LPT_CONTROL, 0x04));
        EXPECT_TRUE(channel.read(LPT_SEL_3 | LPT_CONTROL, value));
        EXPECT_EQ(value, 0x04);
        EXPECT_EQ(kernel.calls, (std::vector<std::string>{
                                    "PPWDATA parport0", "PPRDATA parport0", "PPRSTATUS parport0",
                                    "PPWCONTROL parport1", "PPRCONTROL parport1"}));
        kernel.calls.clear();

        // The card under the first card selector; a nibble that names no port reaches $278.
        EXPECT_TRUE(channel.write(0x40 | LPT_DATA, 0x21));
        EXPECT_TRUE(channel.read(0x40 | LPT_DATA, value));
        EXPECT_EQ(value, 0x21);
        EXPECT_TRUE(channel.write_in_emergency(0x40 | LPT_DATA, 0x70));
        // There is one card, so 0x50 is as unknown as 0x00; both reads show up as PPRSTATUS on
        // parport1, the device at $278.
        EXPECT_TRUE(channel.read(0x50 | LPT_STATUS, value));
        EXPECT_TRUE(channel.read(0x00 | LPT_STATUS, value));
        EXPECT_EQ(kernel.calls, (std::vector<std::string>{"PPWDATA parport2", "PPRDATA parport2",
                                                          "PPWDATA parport2", "PPRSTATUS parport1",
                                                          "PPRSTATUS parport1"}));
        kernel.calls.clear();

        // No device at $3BC, a status register that cannot be written, no EPP registers.
        value = 0x42;
        // $3BC has a selector of its own, so a missing device there is a failure; the way round to
        // $278 is only for nibbles that name no port.
        EXPECT_FALSE(channel.read(LPT_SEL_1 | LPT_STATUS, value));
        EXPECT_FALSE(channel.write(LPT_SEL_1 | LPT_DATA, 1));
        EXPECT_FALSE(channel.write(LPT_SEL_2 | LPT_STATUS, 1));
        EXPECT_FALSE(channel.read(LPT_SEL_2 | 3, value));
        EXPECT_EQ(value, 0x42);
        // All four were turned down in the channel itself, without asking the kernel.
        EXPECT_TRUE(kernel.calls.empty());
    }
    // The destructor releases each port before closing it, in the order they were opened.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"PPRELEASE parport0", "close parport0",
                                                      "PPRELEASE parport1", "close parport1",
                                                      "PPRELEASE parport2", "close parport2"}));
}

TEST(PpdevChannel, TheEmergencyWriteReachesOnlyTheDataRegisterOfADevice) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    kernel.calls.clear();
    EXPECT_TRUE(channel.write_in_emergency(LPT_SEL_2 | LPT_DATA, 0x70));
    // An ordinary write to a control register works, as the test above shows; in an emergency it
    // is refused, and no call reaches the kernel.
    EXPECT_FALSE(channel.write_in_emergency(LPT_SEL_2 | LPT_CONTROL, 0x04));
    EXPECT_FALSE(channel.write_in_emergency(LPT_SEL_1 | LPT_DATA, 0x70));
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"PPWDATA parport0"});
    // Reading the register back shows that the emergency byte really arrived at the device.
    std::uint8_t value = 0;
    EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_DATA, value));
    EXPECT_EQ(value, 0x70);
}

TEST(PpdevChannel, AFailedTransferLeavesTheValueAlone) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    // Set after the channel is built, so the port opens as usual and the error meets only the
    // transfers.
    kernel.ioctl_error = EIO;
    std::uint8_t value = 0x42;
    EXPECT_FALSE(channel.read(LPT_SEL_2 | LPT_DATA, value));
    EXPECT_EQ(value, 0x42);
    EXPECT_FALSE(channel.write(LPT_SEL_2 | LPT_DATA, 1));
}

TEST(PpdevChannel, ADeviceWithoutPermissionLeavesTheChannelClosedWithTheLpHint) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    kernel.open_errors["parport0"] = EACCES;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_FALSE(channel.is_open());
    EXPECT_EQ(channel.open_error(), EACCES);
    // The whole text is compared: it names the device that refused access and advises adding the
    // user to the group lp and logging in again.
    EXPECT_EQ(channel.open_hint(), "Нет доступа к " + (tree.dev() / "parport0").string() +
                                       ": добавьте пользователя в группу lp и войдите заново.");
    std::uint8_t value = 0;
    EXPECT_FALSE(channel.read(LPT_SEL_2 | LPT_DATA, value));
}

TEST(PpdevChannel, AClaimThatFailsClosesTheDevice) {
    FakeSystemTree tree;
    tree.add_port("parport0", "888\t0\n");
    FakeKernel kernel;
    kernel.claim_errors["parport0"] = EBUSY;
    {
        PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
        EXPECT_FALSE(channel.is_open());
        EXPECT_EQ(channel.open_error(), EBUSY);
    }
    // The claim fails when the device is already open, so it has to be closed again. There is no
    // PPRELEASE, because nothing was claimed.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"open parport0 rw", "PPEXCL parport0",
                                                      "PPCLAIM parport0", "close parport0"}));
}

// The kernel's PPCLAIM waits for as long as another driver holds the port, so such a port is not
// claimed at all: it is reported busy, and a free one still opens.
TEST(PpdevChannel, APortThatAnotherDriverHoldsIsBusyAndNeverClaimed) {
    FakeSystemTree tree;
    // The third argument names the driver that holds the port.
    tree.add_port("parport0", "888\t0\n", "ppdev0\n");
    FakeKernel kernel;
    {
        PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
        EXPECT_FALSE(channel.is_open());
        EXPECT_EQ(channel.open_error(), EBUSY);
        EXPECT_EQ(channel.open_hint(),
                  "Порт " + (tree.dev() / "parport0").string() + " занят другой программой.");
    }
    // The holder is known from the tree alone, so the busy port is not even opened.
    EXPECT_TRUE(kernel.calls.empty());

    // parport0 stays busy in the tree; the new channel passes over it and makes its calls to
    // parport1 alone.
    tree.add_port("parport1", "632\t0\n");
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_TRUE(channel.is_open());
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"open parport1 rw", "PPEXCL parport1",
                                                      "PPCLAIM parport1"}));
}

TEST(PpdevChannel, OneDeviceThatOpensIsEnough) {
    FakeSystemTree tree;
    tree.add_port("parport0", "956\t0\n");
    tree.add_port("parport1", "888\t0\n");
    FakeKernel kernel;
    kernel.open_errors["parport0"] = EACCES;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_TRUE(channel.is_open());
    // Once one port is open, another's failure is not reported: the EACCES from parport0 shows
    // neither as an error number nor as a hint.
    EXPECT_EQ(channel.open_error(), 0);
    EXPECT_TRUE(channel.open_hint().empty());
    std::uint8_t value = 0;
    EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_STATUS, value));
    // 956 is $3BC, the port that did not open. The read fails and is not sent to the open port
    // instead.
    EXPECT_FALSE(channel.read(LPT_SEL_1 | LPT_STATUS, value));
}

// What the port list and the console's port choice are made from: the ports whose device the
// channel holds, standard ones under their own selectors and cards' under the card selectors in
// the kernel's order, each named by its base and device; saying so costs no call to the kernel. A
// port another driver holds, or one that does not open, is left out and takes no selector.
TEST(PpdevChannel, ListsTheStandardPortsAndTheCardsItHoldsWithoutACall) {
    FakeSystemTree tree;
    tree.add_port("parport0", "57360\t57352\n");  // $E010
    tree.add_port("parport1", "956\t0\n");
    tree.add_port("parport2", "888\t0\n");
    tree.add_port("parport3", "53248\t0\n", "lp3\n");  // $D000, the printer driver's
    tree.add_port("parport4", "632\t0\n", "lp4\n");
    tree.add_port("parport5", "60416\t0\n");  // $EC00
    tree.add_port("parport6", "61440\t0\n");  // $F000, which does not open
    tree.add_port("parport7", "888\t0\n");    // a second device at $378
    FakeKernel kernel;
    kernel.open_errors["parport1"] = EACCES;
    kernel.open_errors["parport6"] = EACCES;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    ASSERT_TRUE(channel.is_open());
    kernel.calls.clear();
    struct Listed {
        std::uint8_t selector;
        std::uint16_t base;
        std::string name;
    };
    std::vector<Listed> listed;
    for (const ChannelPort& p : channel.ports()) {
        listed.push_back({p.selector, p.base, p.name});
    }
    // Three of the eight are left: parport1 and parport6 do not open, parport3 and parport4 are
    // held by printer drivers, and parport7 repeats the base $378 that parport2 already has.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].selector, 0x40);
    EXPECT_EQ(listed[0].base, 0xE010);
    EXPECT_EQ(listed[0].name, "$E010 (parport0)");
    // The list follows the kernel's order, so the standard port stands between the two cards; its
    // name is the plain base with no device.
    EXPECT_EQ(listed[1].selector, LPT_SEL_2);
    EXPECT_EQ(listed[1].name, "$378");
    // $EC00 gets the second card selector, because $D000 before it was skipped and used none up.
    EXPECT_EQ(listed[2].selector, 0x50);
    EXPECT_EQ(listed[2].name, "$EC00 (parport5)");
    EXPECT_TRUE(kernel.calls.empty());
    std::uint8_t value = 0;
    EXPECT_TRUE(channel.read(0x50 | LPT_STATUS, value));
    EXPECT_FALSE(channel.read(LPT_SEL_1 | LPT_STATUS, value));
    // A nibble without a port goes to $278, but here that port is held by another driver, so the
    // read fails and no call is made.
    EXPECT_FALSE(channel.read(0x60 | LPT_STATUS, value)) << "no $278 to fall back on";
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"PPRSTATUS parport5"});
}

// A PC with only a card in it: the card's port is the machine's.
TEST(PpdevChannel, ACardAloneOpensTheChannel) {
    FakeSystemTree tree;
    tree.add_port("parport0", "53264\t0\n");
    FakeKernel kernel;
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_TRUE(channel.is_open());
    // An assertion that stops the test, since ports()[0] must not be read from an empty list.
    ASSERT_EQ(channel.ports().size(), 1u);
    EXPECT_EQ(channel.ports()[0].name, "$D010 (parport0)");
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"open parport0 rw", "PPEXCL parport0",
                                                      "PPCLAIM parport0"}));
}

// No parallel port: the advice names the parport_pc module, or, where a USB printer adapter is
// all there is, says what it is, why it cannot drive a machine and what can.
TEST(PpdevChannel, NoPortLeavesTheChannelClosedAndAUsbAdapterIsSaidSo) {
    FakeSystemTree tree;
    FakeKernel kernel;
    {
        PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
        EXPECT_FALSE(channel.is_open());
        EXPECT_EQ(channel.open_error(), ENODEV);
        // Quiet means there is nothing to tell the operator. With a USB printer adapter present,
        // further down, it turns false although the error number is still ENODEV.
        EXPECT_TRUE(channel.quietly_absent());
        EXPECT_EQ(channel.open_hint(),
                  "Ядро не сообщает ни одного параллельного порта: если порт есть, загрузите "
                  "модуль ядра parport_pc (modprobe parport_pc).");
    }
    tree.add_usb_printer("lp0");
    PpdevChannel channel(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_FALSE(channel.is_open());
    EXPECT_EQ(channel.open_error(), ENODEV);
    EXPECT_FALSE(channel.quietly_absent());
    EXPECT_EQ(channel.open_hint(),
              "Есть только USB-адаптер принтера (" + (tree.dev() / "usb" / "lp0").string() +
                  "), а не параллельный порт: он передаёт принтеру поток байтов и не может "
                  "выставлять выводы по одному, поэтому станком управлять не может; подойдёт "
                  "параллельный порт на плате PCI или PCIe.");
    // Covers both channels above: the adapter is recognised by its entry in the tree and is never
    // opened.
    EXPECT_TRUE(kernel.calls.empty());

    // Beside a real port an adapter is nothing to speak of.
    tree.add_port("parport0", "57360\t0\n");
    // The adapter is still in the tree; with a port open, the hint about it disappears.
    PpdevChannel with_card(kernel.calls_table(), tree.proc(), tree.dev());
    EXPECT_TRUE(with_card.is_open());
    EXPECT_TRUE(with_card.open_hint().empty());
}

// On auto a port that exists but does not open is told in one line with ppdev's advice before the
// simulated machine takes over; no port at all stays quiet in the programs, and the advice (for the
// probe) names the parport_pc module.
TEST(AutoChannel, FallsBackToTheSimulatedMachineSayingWhyWhenAPortDoesNotOpen) {
    struct Case {
        const char* what;
        const char* base_addr;  // nullptr: no port
        bool usb_printer;
        // Applied to opening parport0, so it has an effect only in the rows that have a port; 0
        // leaves opening alone.
        int open_error;
        const char* line_starts;  // nullptr: no line
        const char* hint_has;
    };
    // Every row ends on the simulated machine. What differs is whether a line is due: a port that
    // refuses access and a lone USB adapter each give one, while finding nothing at all gives none
    // and leaves only the hint.
    const std::vector<Case> cases = {
        {"no permission", "888\t0\n", false, EACCES,
         "Параллельный порт не открылся, работа идёт на имитации станка: Нет доступа к ",
         "группу lp"},
        {"a card without permission", "57360\t0\n", false, EACCES,
         "Параллельный порт не открылся, работа идёт на имитации станка: Нет доступа к ",
         "группу lp"},
        {"no port at all", nullptr, false, 0, nullptr, "modprobe parport_pc"},
        {"a USB printer adapter alone", nullptr, true, 0,
         "Параллельного порта нет, работа идёт на имитации станка: Есть только USB-адаптер "
         "принтера (",
         "плате PCI или PCIe"},
    };
    for (const Case& c : cases) {
        FakeSystemTree tree;
        if (c.base_addr != nullptr) {
            tree.add_port("parport0", c.base_addr);
        }
        if (c.usb_printer) {
            tree.add_usb_printer("lp0");
        }
        FakeKernel kernel;
        if (c.open_error != 0) {
            kernel.open_errors["parport0"] = c.open_error;
        }
        // The candidate is handed over for good: what comes back holds either that channel or a
        // simulated one. The tree and the kernel are declared earlier and so outlive it.
        const AutoChannel chosen = choose_auto_channel(
            std::make_unique<PpdevChannel>(kernel.calls_table(), tree.proc(), tree.dev()));
        EXPECT_EQ(chosen.channel->name(), "sim") << c.what;
        EXPECT_NE(simulated_machine_of(*chosen.channel), nullptr) << c.what;
        if (c.line_starts == nullptr) {
            EXPECT_EQ(chosen.fallback_line, "") << c.what;
        } else {
            // Only the start is compared, because the path inside the fake tree follows it.
            EXPECT_TRUE(chosen.fallback_line.starts_with(c.line_starts))
                << c.what << ": " << chosen.fallback_line;
            EXPECT_EQ(chosen.fallback_line.find('\n'), std::string::npos) << c.what;
        }
        EXPECT_NE(chosen.system_hint.find(c.hint_has), std::string::npos) << c.what;
    }

    // The opposite case: a card's port that opens is kept as the channel, and both texts stay
    // empty.
    FakeSystemTree tree;
    tree.add_port("parport0", "57360\t0\n");
    FakeKernel kernel;
    const AutoChannel opened = choose_auto_channel(
        std::make_unique<PpdevChannel>(kernel.calls_table(), tree.proc(), tree.dev()));
    EXPECT_EQ(opened.channel->name(), "ppdev");
    EXPECT_TRUE(opened.fallback_line.empty());
    EXPECT_TRUE(opened.system_hint.empty());
}

// Reads only: a machine may be wired to a real port, and writes would move it.
TEST(PpdevChannel, SmokeOnARealParport0) {
    // Most machines have no such device, so its absence skips the test and does not fail it.
    if (!fs::exists("/dev/parport0")) {
        GTEST_SKIP() << "this machine has no /dev/parport0";
    }
    PpdevChannel channel(system_ppdev_calls(), "/proc", "/dev");
    // A port that is there may still be closed to this user or held by another program. That skips
    // the test too, but the channel has to give an error number for it.
    if (!channel.is_open()) {
        EXPECT_NE(channel.open_error(), 0);
        GTEST_SKIP() << "/dev/parport0 exists but the channel did not open (errno "
                     << channel.open_error() << "): " << channel.open_hint();
    }
    std::uint8_t status = 0;
    // The base of the real port is not known here, so the three standard selectors are tried in
    // turn; the first read that succeeds ends the search.
    const bool any = channel.read(LPT_SEL_1 | LPT_STATUS, status) ||
                     channel.read(LPT_SEL_2 | LPT_STATUS, status) ||
                     channel.read(LPT_SEL_3 | LPT_STATUS, status);
    EXPECT_TRUE(any);
}

}  // namespace
}  // namespace mirtak
