#pragma once

#include <string>

#include "core/machine.h"

namespace mirtak {

// A yes/no question of the program on the continue window ("ДА", "НЕТ"), for a choice that is no
// pause of the machine: true for "ДА". The window is shown again until it is answered; a signal
// that asks the program to end answers "НЕТ".
bool ask_question(Machine& m, const std::string& question);

}  // namespace mirtak
