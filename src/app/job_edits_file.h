#pragma once

#include "core/machine.h"

namespace mirtak {

// The job edits of the program tab (the speeds, the travel height, the hole depth) kept in
// rez.ini: loaded as the file's texts, a key the file lacks giving the edit's first value, and
// nothing when there is no file (also at start-up, before the last choices); saved as typed,
// under the settings folder's lock, every key of the six, the file's other lines kept.
void SpeedButton1Click(Machine& m);
void SpeedButton2Click(Machine& m);

}  // namespace mirtak
