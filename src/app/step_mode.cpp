/*
 * Puts each axis's phase index from AXIS_X through AXIS_Z back to 1.
 */
#include "app/step_mode.h"

namespace mirtak {

void CheckBox12Click(Machine& m) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        m.state.phase_index[axis] = 1;
    }
}

}  // namespace mirtak
