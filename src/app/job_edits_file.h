#pragma once

#include "core/machine.h"

namespace mirtak {

// The job edits of the program tab (the speeds, the travel height, the hole depth) kept in
// rez.ini: loaded as the file's texts, a key the file lacks giving the edit's first value, and
// nothing when there is no file (also at start-up, before the last choices); saved as typed, the
// six keys in one write of the whole file under the settings folder's lock, its other lines kept.
void SpeedButton1Click(Machine& m);
void SpeedButton2Click(Machine& m);

}  // namespace mirtak
