// Start-up on the ppdev channel of a PC whose ports sit on cards: the kernel's /proc and /dev are a
// folder of the test's, its ppdev calls a fake that keeps every byte each device was written.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/startup.h"
#include "core/step_generator.h"
#include "port/ppdev_channel.h"
#include "port/simulated_machine.h"
#include "support/fake_ppdev_kernel.h"
#include "support/machine_in_folder.h"

namespace mirtak {
namespace {

using test::FakeKernel;
using test::FakeSystemTree;

// A machine in a folder of its own whose port object is the ppdev channel over `tree` and `kernel`.
class CardMachine : public MachineInFolder {
  public:
    CardMachine(const FakeSystemTree& tree, FakeKernel& kernel)
        : MachineInFolder([&tree, &kernel] {
              return std::make_unique<TLptPortConnection>(
                  std::make_unique<PpdevChannel>(kernel.calls_table(), tree.proc(), tree.dev()));
          }) {}

    void start(const std::string& cfg) {
        folder.write("cfg.ini", cfg);
        FormCreate(machine, StartupHooks{});
    }
};

// A PC of today: a card's port first in the kernel's list, the board's $378, a card's port that
// the printer driver holds, and a second card.
void add_cards_and_378(FakeSystemTree& tree) {
    tree.add_port("parport0", "57360\t57352\n");       // $E010
    tree.add_port("parport1", "888\t1912\n");          // $378
    tree.add_port("parport2", "53248\t0\n", "lp2\n");  // $D000, busy
    tree.add_port("parport3", "60416\t61440\n");       // $EC00
}

// What the bytes written to a device after `from` do to phase-wired motors (axes 1 to 3), the
// drivers holding pattern 1 as the machine state says after start-up.
std::array<SimAxis, 4> decoded(const std::vector<unsigned char>& bytes, std::size_t from) {
    SimulatedMachine motors;
    motors.set_phase_wiring();
    motors.write(0x20, 0x71);
    motors.write(0x20, 0x01);
    motors.reset_axes();
    for (std::size_t i = from; i < bytes.size(); ++i) {
        motors.write(0x20, bytes[i]);
    }
    return {SimAxis{}, motors.axis(AXIS_X), motors.axis(AXIS_Y), motors.axis(AXIS_Z)};
}

std::vector<unsigned char> last_three(const std::vector<unsigned char>& bytes) {
    return bytes.size() < 3 ? bytes : std::vector<unsigned char>(bytes.end() - 3, bytes.end());
}

// The three standard ports keep their places, the cards' follow by base and device, a busy one is
// left out; the port saved in cfg.ini comes back and is the one the steps go to.
TEST(CardPorts, AreListedAfterTheStandardOnesAndTheSavedOneIsDriven) {
    FakeSystemTree tree;
    add_cards_and_378(tree);
    FakeKernel kernel;
    CardMachine t(tree, kernel);
    t.start("[SOME]\nlpt=$EC00\n");

    EXPECT_EQ(t.f.ComboBox1.items(),
              (std::vector<std::string>{"$378", "$E010 (parport0)", "$EC00 (parport3)"}));
    EXPECT_EQ(t.f.ComboBox1.text(), "$EC00 (parport3)");
    EXPECT_EQ(t.f.ComboBox1.item_index(), 2);
    EXPECT_TRUE(t.host.transcript().empty());
    // Every port the detection probed is left released.
    const std::vector<unsigned char> released{0x00, 0x70, 0x00};
    for (const char* device : {"parport0", "parport1", "parport3"}) {
        EXPECT_EQ(last_three(kernel.data_written[device]), released) << device;
    }
    EXPECT_EQ(kernel.data_written.count("parport2"), 0u);

    const std::size_t before = kernel.data_written["parport3"].size();
    const std::size_t at_378 = kernel.data_written["parport1"].size();
    const std::size_t at_e010 = kernel.data_written["parport0"].size();
    lpt_out(t.machine, AXIS_X, 8, 5);
    lpt_out(t.machine, AXIS_Y, -3, 5);
    FormClose(t.machine);
    const std::array<SimAxis, 4> motors = decoded(kernel.data_written["parport3"], before);
    EXPECT_EQ(motors[AXIS_X].steps, 8);
    EXPECT_EQ(motors[AXIS_X].position, 8);
    EXPECT_EQ(motors[AXIS_Y].position, -3);
    EXPECT_EQ(motors[AXIS_X].faults + motors[AXIS_Y].faults, 0);
    EXPECT_EQ(last_three(kernel.data_written["parport3"]), released);
    EXPECT_EQ(kernel.data_written["parport1"].size(), at_378) << "nothing went to $378";
    EXPECT_EQ(kernel.data_written["parport0"].size(), at_e010) << "nothing went to $E010";
}

// "Применить/сохранить" keeps the port by its base, so the next start takes it whatever place the
// list gives it then; a file without the key reads as before, the first port chosen.
TEST(CardPorts, TheChoiceIsSavedByItsBaseAndComesBackAtTheNextStart) {
    FakeSystemTree tree;
    add_cards_and_378(tree);
    std::string saved;
    {
        FakeKernel kernel;
        CardMachine t(tree, kernel);
        t.start("[SOME]\r\nitx=400\r\n");
        EXPECT_EQ(t.f.ComboBox1.text(), "$378");
        ASSERT_TRUE(t.f.ComboBox1.operator_choose(1));
        save_cfg(t.machine);
        saved = t.folder.read("cfg.ini");
        EXPECT_EQ(saved.find("lpt=$E010\r\n"), saved.rfind("lpt=")) << saved;
        EXPECT_NE(saved.find("lpt=$E010\r\n"), std::string::npos) << saved;
        FormClose(t.machine);
    }
    // The next start sees the cards in another order: the port is found by its base.
    FakeSystemTree moved;
    moved.add_port("parport0", "60416\t0\n");
    moved.add_port("parport1", "57360\t0\n");
    FakeKernel kernel;
    CardMachine t(moved, kernel);
    t.start(saved);
    EXPECT_EQ(t.f.ComboBox1.items(),
              (std::vector<std::string>{"$EC00 (parport0)", "$E010 (parport1)"}));
    EXPECT_EQ(t.f.ComboBox1.text(), "$E010 (parport1)");
    EXPECT_TRUE(t.host.transcript().empty());
    const std::size_t before = kernel.data_written["parport1"].size();
    lpt_out(t.machine, AXIS_Z, 2, 5);
    EXPECT_EQ(decoded(kernel.data_written["parport1"], before)[AXIS_Z].position, 2);
}

// A saved port that is gone (the card pulled, or held by another driver) is not used and is said
// so once, naming the port taken instead; a value that names no base is refused as any setting.
TEST(CardPorts, ASavedPortNoLongerPresentIsSaidSoAndNotUsed) {
    struct Case {
        const char* what;
        const char* lpt;
        bool e010_busy;
        std::string message;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"the card pulled", "$D010", false,
         "message: Порт $D010, сохранённый в cfg.ini, не найден; выбран порт $378.", "$378"},
        {"the card held by the printer driver", "$e010", true,
         "message: Порт $E010, сохранённый в cfg.ini, не найден; выбран порт $378.", "$378"},
        {"no base", "E010", false,
         "message: Значение lpt = «E010» не принято: это не адрес порта вида $378. Взято "
         "значение по умолчанию.",
         "$378"},
    };
    for (const Case& c : cases) {
        FakeSystemTree tree;
        tree.add_port("parport0", "57360\t0\n", c.e010_busy ? "lp0\n" : "none\n");
        tree.add_port("parport1", "888\t0\n");
        FakeKernel kernel;
        CardMachine t(tree, kernel);
        t.start(std::string("[SOME]\nlpt=") + c.lpt + "\n");
        EXPECT_EQ(t.host.transcript(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(t.f.ComboBox1.text(), c.chosen) << c.what;
        const std::size_t before = kernel.data_written["parport1"].size();
        lpt_out(t.machine, AXIS_X, 4, 5);
        EXPECT_EQ(decoded(kernel.data_written["parport1"], before)[AXIS_X].position, 4) << c.what;
    }
}

// Without any port the saved one is not spoken of: start-up has said why nothing opened, and for a
// USB printer adapter alone that is what it is and why it cannot drive a machine.
TEST(CardPorts, WithoutAnyPortOnlyStartUpSpeaks) {
    FakeSystemTree tree;
    tree.add_usb_printer("lp0");
    FakeKernel kernel;
    CardMachine t(tree, kernel);
    t.start("[SOME]\nlpt=$E010\n");
    ASSERT_EQ(t.host.transcript().size(), 1u);
    const std::string& message = t.host.transcript()[0];
    EXPECT_TRUE(message.starts_with(
        "message: Ошибка при создании объекта Lpt,  драйвер ERROR,  код = 19\nЕсть только "
        "USB-адаптер принтера ("))
        << message;
    EXPECT_NE(message.find("плате PCI или PCIe."), std::string::npos) << message;
    EXPECT_TRUE(t.host.terminated());
    EXPECT_TRUE(t.f.ComboBox1.items().empty());
}

}  // namespace
}  // namespace mirtak
