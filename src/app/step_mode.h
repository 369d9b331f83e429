#pragma once

#include "core/machine.h"

namespace mirtak {

// "Режим полного шага": a change between half and full steps starts every motor's phase again
// at index 1, a pattern of both modes.
void CheckBox12Click(Machine& m);

}  // namespace mirtak
