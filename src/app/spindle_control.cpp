/*
 * Acts on the two spindle check boxes: one writes the spindle bit to the output at once, the other
 * clears and locks the first.
 */
#include "app/spindle_control.h"

#include "core/machine_state.h"
#include "core/motion_executor.h"

namespace mirtak {

void CheckBox10Click(Machine& m) {
    m.state.spindle_bits = m.form.CheckBox10.checked() ? spindle_bit : 0;
    m.executor->write_output(m, m.state.last_output + m.state.spindle_bits);
}

void CheckBox11Click(Machine& m) {
    m.form.CheckBox10.set_enabled(!m.form.CheckBox11.checked());
    m.form.CheckBox10.set_checked(false);
}

}  // namespace mirtak
