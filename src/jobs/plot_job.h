#pragma once

#include "core/machine.h"

namespace mirtak {

// The flat DXF drawing named in name_files, plotted in the machine's own coordinates: the pen
// travels raised between entities and draws at Z 0; a LINE is one move, a CIRCLE or ARC a chain
// of chords, one per whole degree. Ends at the end of the file or when stop_flag is set; the pen
// is left where the last entity ended.
void risunok(Machine& m);

}  // namespace mirtak
