// A key step and a step of a run write their bytes through one writer: for each wiring the
// keyboard jog and a run of as many steps put the same bytes on the port, apart from the one place
// where their phase rules differ on purpose.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/keyboard_jog.h"
#include "app/simulated_wiring.h"
#include "app_fixture.h"
#include "core/config.h"
#include "core/step_generator.h"

namespace mirtak {
namespace {

// One key press at 400 steps per mm makes five steps.
constexpr std::int32_t kKeySteps = 5;

struct StepRun {
    std::vector<std::uint8_t> bytes;
    std::int64_t motor_position = 0;
    std::int64_t new_faults = 0;
};

struct WiringCase {
    std::string name;
    Wiring wiring;
    bool full_step;
    int start_phase;
    int direction;
    // The phase index of the first step of a key press and of a run (phase drivers only).
    int key_first_phase;
    int run_first_phase;
};

// The program on the simulated machine wired as `c` says, its X motor standing at the start
// phase, then either a key press or a run of as many steps on X in the case's motor direction.
StepRun make_steps(const WiringCase& c, bool by_key) {
    AppFixture f;
    f.form().off_dv_ru.set_checked(false);
    f.form().CheckBox20.set_checked(c.wiring == Wiring::step_dir);
    f.form().CheckBox12.set_checked(c.full_step);
    match_simulated_machine(f.machine(), SimSwitches{});
    const int pattern = phase_pattern[c.start_phase];
    f.sim->write(LPT_SEL_2 | LPT_DATA, static_cast<std::uint8_t>(pattern + latch_mask[AXIS_X]));
    f.sim->write(LPT_SEL_2 | LPT_DATA, static_cast<std::uint8_t>(pattern));
    f.state().phase_index[AXIS_X] = c.start_phase;
    f.sim->reset_axes();
    f.sim->clear_accesses();
    if (by_key) {
        FormKeyPress(f.machine(), c.direction > 0 ? '6' : '4');
    } else {
        lpt_out(f.machine(), AXIS_X, c.direction * kKeySteps, speed_ru(f.machine()));
    }
    return {f.data_writes(), f.sim->axis(AXIS_X).position, f.sim->axis(AXIS_X).faults};
}

TEST(StepBytesTest, AKeyPressWritesWhatARunOfAsManyStepsWrites) {
    const WiringCase cases[] = {
        {"phase drivers, half step, forward", Wiring::phase_drivers, false, 1, +1, 2, 2},
        {"phase drivers, half step, backward", Wiring::phase_drivers, false, 1, -1, 8, 8},
        {"phase drivers, half step from an even phase", Wiring::phase_drivers, false, 4, +1, 5, 5},
        {"phase drivers, full step, forward", Wiring::phase_drivers, true, 1, +1, 3, 3},
        {"phase drivers, full step, backward", Wiring::phase_drivers, true, 3, -1, 1, 1},
        // A key step lands on phase 1 itself; a run starts from phase 1 and steps on.
        {"phase drivers, full step from a half-step phase", Wiring::phase_drivers, true, 2, +1, 1,
         3},
        {"Step/Dir, forward", Wiring::step_dir, false, 1, +1, 0, 0},
        {"Step/Dir, backward", Wiring::step_dir, false, 1, -1, 0, 0},
    };
    for (const WiringCase& c : cases) {
        const StepRun key = make_steps(c, true);
        const StepRun run = make_steps(c, false);
        ASSERT_EQ(key.bytes.size(), run.bytes.size()) << c.name;
        EXPECT_EQ(key.new_faults, 0) << c.name;
        EXPECT_EQ(run.new_faults, 0) << c.name;
        if (c.wiring == Wiring::phase_drivers) {
            EXPECT_EQ(key.bytes.front(), phase_pattern[c.key_first_phase]) << c.name;
            EXPECT_EQ(run.bytes.front(), phase_pattern[c.run_first_phase]) << c.name;
        }
        if (c.key_first_phase == c.run_first_phase) {
            EXPECT_EQ(key.bytes, run.bytes) << c.name;
            EXPECT_EQ(key.motor_position, run.motor_position) << c.name;
            EXPECT_EQ(std::llabs(run.motor_position), kKeySteps * (c.full_step ? 2 : 1)) << c.name;
        } else {
            EXPECT_NE(key.bytes, run.bytes) << c.name;
        }
    }
}

}  // namespace
}  // namespace mirtak
