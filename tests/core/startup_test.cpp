/*
 * Runs the main window's start-up, close and destruction on a simulated or closed port and checks
 * what is left in the machine state, the form, the files and the host's transcript. The settings
 * and job files sit in a fresh folder, so each test chooses which of them exist before it calls
 * FormCreate. The hooks write into one list of calls, which proves the order of the start-up
 * steps. The close tests need FormCreate first, because it fills the form and state that FormClose
 * then saves and shuts down.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/step_generator.h"
#include "port/channel_factory.h"
#include "port/port_channel.h"
#include "port/simulated_machine.h"
#include "support/machine_in_folder.h"
#include "support/port_writes.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// A port driver that could not be opened.
class ClosedChannel : public PortChannel {
  public:
    // The hint is handed in so that one class serves both messages: an empty hint adds no line,
    // any other text follows the error code on a line of its own.
    explicit ClosedChannel(std::string hint) : hint_(std::move(hint)) {}
    std::string name() const override { return "ppdev"; }
    bool is_open() const override { return false; }
    // The same 13 has to turn up as the code at the end of the operator's message.
    int open_error() const override { return 13; }
    std::string open_hint() const override { return hint_; }
    // Reads and writes both fail, so no port answers and the port list has to stay empty.
    bool read(std::uint8_t, std::uint8_t&) override { return false; }
    bool write(std::uint8_t, std::uint8_t) override { return false; }

  private:
    std::string hint_;
};

// The main window's start-up on the simulated port (or a closed one), with cfg.ini and rez.ini
// in a fresh folder and the work table hooks recording when they run.
class StartupFixture : public MachineInFolder {
  public:
    // The factory is copied into the connection lambda, so the connection can be made later,
    // inside FormCreate, and still get the channel the test chose.
    explicit StartupFixture(
        std::function<std::unique_ptr<PortChannel>()> channel = make_simulated_channel)
        : MachineInFolder([channel] { return std::make_unique<TLptPortConnection>(channel()); }) {
        // The hooks capture this fixture by address, so it must stay where it was built: a copy or
        // a move would leave them writing into the old object.
        hooks.create = [this] { calls.push_back("create"); };
        // The scale is noted at the moment of the call. A grid drawn before the table size was
        // taken would record another number and fail the comparison.
        hooks.clear_and_draw_grid = [this] {
            calls.push_back("grid at scale " + std::to_string(machine.state.table_scale));
        };
    }

    StartupHooks hooks;
    std::vector<std::string> calls;
};

TEST(FormCreateTest, WithoutCfgIniSaysSoAndStartsWithTheSettingsEditsValues) {
    StartupFixture t;
    // Coordinates other than zero are put in first, so the zeros checked below show that start-up
    // resets them.
    t.s.pos_x = 5;
    t.s.pos_z = -2;
    FormCreate(t.machine, t.hooks);

    EXPECT_EQ(t.host.transcript(),
              std::vector<std::string>{"message: Фай конфигурации отсутствует\n" +
                                       t.machine.cfg_path().string()});
    EXPECT_FALSE(t.host.terminated());
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        EXPECT_EQ(t.s.steps_per_mm[axis], 400) << axis;
        EXPECT_EQ(t.s.backlash_mm[axis], 0) << axis;
    }
    EXPECT_EQ(t.s.table_x, 150);
    EXPECT_EQ(t.s.table_y, 150);
    EXPECT_EQ(t.s.table_z, 50);
    // The scale follows the table size: the edits' 150 gives 13, while the tests whose cfg.ini
    // names no size expect 20.
    EXPECT_EQ(t.s.table_scale, 13);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"create", "grid at scale 13"}));
    // The pin assignment and the check boxes keep what the program starts with.
    EXPECT_EQ(t.s.step_mask[AXIS_X], 1);
    EXPECT_EQ(t.s.dir_mask[AXIS_Z], 32);
    EXPECT_TRUE(t.f.CheckBox19.checked());
    EXPECT_EQ(t.f.Label46.caption(), "1.286");
    EXPECT_EQ(t.s.pos_x, 0);
    EXPECT_EQ(t.s.pos_z, 0);
    EXPECT_EQ(t.s.travel_height, 1);
    EXPECT_EQ(t.f.StatusBar1.font_size(), 11);

    // The machine does not move on values no machine was measured for: a step run makes no step
    // and says why.
    lpt_out(t.machine, AXIS_X, 4, 5);
    // Four steps were asked for at a valid speed, so zero steps in the simulator can only come
    // from the ban on motion.
    EXPECT_EQ(t.machine.port_connection->simulated_machine()->axis(AXIS_X).steps, 0);
    EXPECT_EQ(t.s.pos_x, 0);
    // Stops the test here if the second message is absent, because the next line indexes it.
    ASSERT_EQ(t.host.transcript().size(), 2u);
    EXPECT_EQ(t.host.transcript()[1],
              "message: Настройки станка не прочитаны из «" + t.machine.cfg_path().string() +
                  "»: движение запрещено. Исправьте файл и нажмите «Применить/сохранить» или "
                  "запустите программу снова.");
}

TEST(FormCreateTest, ListsOnlyThePortsThatAnswer) {
    StartupFixture t;
    // A section without keys is enough to count as a configuration file, so the transcript stays
    // empty.
    t.folder.write("cfg.ini", "[SOME]\n");
    FormCreate(t.machine, t.hooks);
    EXPECT_EQ(t.f.ComboBox1.items(), std::vector<std::string>{"$378"});
    EXPECT_EQ(t.f.ComboBox1.item_index(), 0);
    EXPECT_EQ(t.f.ComboBox1.text(), "$378");
    EXPECT_TRUE(t.host.transcript().empty());
}

// The job edits are loaded from rez.ini (by the hook, the load button's handler) once the travel
// height was taken from the form's edit.
TEST(FormCreateTest, TheJobEditsAreLoadedAfterTheTravelHeightComesFromTheForm) {
    StartupFixture t;
    t.folder.write("cfg.ini", "[SOME]\nitx=200\n");
    // The hook puts 5 into the edit while the travel height is still expected to be 1. Running the
    // hook any earlier would give a height of 5.
    t.hooks.load_job_edits = [&t] {
        t.calls.push_back("job edits");
        t.f.e_pero.set_text("5");
    };
    t.s.trace_prev_z = 4;
    FormCreate(t.machine, t.hooks);
    EXPECT_EQ(t.f.e_pero.text(), "5");
    EXPECT_EQ(t.s.travel_height, 1);
    EXPECT_EQ(t.s.trace_prev_z, 0);
    EXPECT_EQ(t.s.steps_per_mm[AXIS_X], 200);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"create", "grid at scale 20", "job edits"}));
}

TEST(FormCreateTest, AnUnreadableFileIsReportedAndStartUpCompletes) {
    StartupFixture t;
    // A directory under the file's name exists but cannot be read as a file, which sets this case
    // apart from a missing file and does not depend on the user's permissions.
    fs::create_directory(t.folder.path() / "cfg.ini");
    fs::create_directory(t.folder.path() / "rez.ini");
    FormCreate(t.machine, t.hooks);
    ASSERT_EQ(t.host.transcript().size(), 2u);
    EXPECT_TRUE(t.host.transcript()[0].starts_with("error: ")) << t.host.transcript()[0];
    EXPECT_TRUE(t.host.transcript()[1].starts_with("error: ")) << t.host.transcript()[1];
    // The same scale as without cfg.ini: after the read error the settings edits' values are in
    // force.
    EXPECT_EQ(t.s.table_scale, 13);
    EXPECT_EQ(t.f.e_pero.text(), "1");
    EXPECT_EQ(t.f.StatusBar1.font_size(), 11);
}

TEST(FormCreateTest, APortThatDoesNotOpenShowsTheCodeAndAsksToTerminate) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "message: Ошибка при создании объекта Lpt,  драйвер ERROR,  код = 13"},
        {"Добавьте пользователя в группу lp.",
         "message: Ошибка при создании объекта Lpt,  драйвер ERROR,  код = 13\nДобавьте "
         "пользователя в группу lp."},
    };
    for (const auto& [hint, message] : cases) {
        // The init-capture copies the hint into the factory, since a structured binding could not
        // be captured by name before C++20.
        StartupFixture t([h = hint] { return std::make_unique<ClosedChannel>(h); });
        t.folder.write("cfg.ini", "[SOME]\n");
        FormCreate(t.machine, t.hooks);
        EXPECT_EQ(t.host.transcript(), std::vector<std::string>{message});
        // Termination is only asked for: FormCreate goes on to its end, as the checks after this
        // one show.
        EXPECT_TRUE(t.host.terminated());
        // The rest of start-up still ran.
        EXPECT_TRUE(t.f.ComboBox1.items().empty());
        EXPECT_EQ(t.f.ComboBox1.text(), "");
        EXPECT_EQ(t.s.table_scale, 20);
        EXPECT_EQ(t.f.StatusBar1.font_size(), 11);
    }
}

TEST(FormCloseTest, ReleasesTheMotorsBeforeThePortGoes) {
    StartupFixture t;
    t.folder.write("cfg.ini", "[SOME]\n");
    FormCreate(t.machine, t.hooks);
    SimulatedMachine& sim = *t.machine.port_connection->simulated_machine();
    sim.set_recording(true);
    // The spindle on, as its box switches it.
    t.s.spindle_bits = 128;
    // Bit 7 is written to the port as well as set in the state, so the spindle really runs in the
    // simulator before the close.
    ASSERT_TRUE(write_data(t.machine, 128));
    ASSERT_TRUE(sim.spindle_on());
    // Drops the bytes of start-up and of the spindle, leaving only what FormClose writes for the
    // comparison.
    sim.clear_accesses();

    FormClose(t.machine);

    EXPECT_EQ(data_writes(sim), kMotorsOff);
    EXPECT_FALSE(sim.spindle_on());
    EXPECT_EQ(sim.driver_pattern(AXIS_X), 0);

    // Comes after the last check on the simulator, because the connection it was reached through
    // is gone once this returns.
    FormDestroy(t.machine);
    EXPECT_EQ(t.machine.port_connection, nullptr);
}

TEST(FormCloseTest, TheLastChoicesAreTakenAtStartUpAndKeptAtTheClose) {
    StartupFixture t;
    t.folder.write("cfg.ini", "[SOME]\n");
    t.folder.write("rez.ini", "[rez]\npero=5\nfile_dxf=a.dxf\nprogram=Рисование\n");
    FormCreate(t.machine, t.hooks);
    EXPECT_EQ(t.f.name_files.text(), "a.dxf");
    EXPECT_EQ(t.f.Programs.item_index(), 0);

    t.f.Edit15.set_text("b.drl");
    FormClose(t.machine);
    // Keys already in the file keep their place and value, and the newly chosen file is added at
    // the end.
    EXPECT_EQ(t.folder.read("rez.ini"),
              "[rez]\npero=5\nfile_dxf=a.dxf\nprogram=Рисование\nfile_gbr=b.drl\n");
    EXPECT_EQ(t.host.transcript(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mirtak
