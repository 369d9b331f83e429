#pragma once

#include "core/machine.h"

namespace mirtak {

// "Вкл шпиндель сейчас": the spindle output (data bit 7) switched at once as the box says, in a
// byte that moves no motor.
void CheckBox10Click(Machine& m);

// "Авто вкл/выкл шпинделя": the spindle handed to the tool's height (down_up switches it); the
// hand box is switched off and, while the automatic box is checked, cannot be used.
void CheckBox11Click(Machine& m);

}  // namespace mirtak
