#pragma once

#include "core/machine.h"

namespace mirtak {

// One hole at every POINT of the DXF file named in name_files, in file order, with the spot where
// the drill stands taken as the origin: travel raised, a fast descent to just above the work, the
// feed to the depth; raised at the end and, with CB_vozvrat, back to X 0, Y 0.
void go_drill(Machine& m);

}  // namespace mirtak
