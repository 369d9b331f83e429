#pragma once

#include "core/machine.h"

namespace mirtak {

// The keyboard jog: the digit keys move an axis by about 0.01 mm in the motor direction.
void FormKeyPress(Machine& m, char key);

}  // namespace mirtak
