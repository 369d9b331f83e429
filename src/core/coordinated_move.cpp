/*
 * Turns a move's signed step counts into the iteration count and unsigned ratios that walk_runs
 * steps through; walk_runs restores the direction from delta.
 */
#include "core/coordinated_move.h"

#include <algorithm>
#include <cmath>

namespace mirtak {

std::int64_t lead_iterations(const CoordinatedMove& move) {
    std::int64_t lead = 0;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        lead = std::max<std::int64_t>(lead, std::llabs(move.delta[a]));
    }
    return lead;
}

AxisTable<double> interpolation_ratios(const CoordinatedMove& move) {
    const auto lead = static_cast<double>(lead_iterations(move));
    AxisTable<double> ratio{0, 0, 0};
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        // Delta {8, -4, 0} gives 1, 0.5 and 0; an empty move gives zeros instead of NaN.
        ratio[a] = lead > 0 ? std::fabs(static_cast<double>(move.delta[a]) / lead) : 0;
    }
    return ratio;
}

}  // namespace mirtak
