#pragma once

#include "core/machine.h"

namespace mirtak {

// The LINE entities of the DXF file named in name_files as straight moves of all three axes at
// the work speed, Z taken from the file: no lift, no rapid travel, also between lines.
void risunok_3d(Machine& m);

}  // namespace mirtak
