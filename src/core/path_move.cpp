#include "core/path_move.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/machine_state.h"
#include "core/step_count.h"
#include "core/step_generator.h"

namespace mirtak {

namespace {

std::int32_t steps_to(const MachineState& s, int axis, double target) {
    return round_to_steps((static_cast<long double>(target) - s.pos(axis)) * s.steps_per_mm[axis]);
}

}  // namespace

void move_along(Machine& m, double x, double y, double z, double speed) {
    MachineState& s = m.state;
    const std::array<double, 3> target{x, y, z};
    std::array<std::int32_t, 3> delta{};
    std::int64_t lead = 0;
    std::int64_t total = 0;
    long double length_squared = 0;
    for (int a = 0; a < 3; ++a) {
        delta[a] = steps_to(s, a + AXIS_X, target[a]);
        const std::int64_t count = std::abs(static_cast<std::int64_t>(delta[a]));
        lead = std::max(lead, count);
        total += count;
        const long double d = static_cast<long double>(target[a]) - s.pos(a + AXIS_X);
        length_squared += d * d;
    }
    if (!s.stop_flag && lead > 0) {
        m.executor->move_started(m, {x, y, z});
        // Every step of the move, whichever its axis, one period of the same length apart: the
        // move's steps in the time its length takes at `speed`. Each axis's run is given the speed
        // along it that makes that period.
        const long double length = std::sqrt(length_squared);
        const long double steps_per_second =
            length > 0 ? static_cast<long double>(total) * speed / length : 0;
        CoordinatedMove move{{delta[0], delta[1], delta[2]}, {0, 0, 0}, Pacing::even, true, speed};
        for (int a = 0; a < 3; ++a) {
            move.speed[a + AXIS_X] =
                static_cast<double>(steps_per_second / std::fabs(s.steps_per_mm[a + AXIS_X]));
        }
        // Steps of one axis that follow each other go out as one run: the same steps at the
        // same times, with the pacing and the run's own work done once for them all.
        if (!m.executor->run_move(m, move)) {
            return;
        }
    }
    if (m.form.CheckBox16.checked()) {
        motors_off(m);
    }
}

}  // namespace mirtak
