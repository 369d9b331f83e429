#pragma once

#include <istream>

#include "import/board_sink.h"
#include "import/dropped.h"

namespace mirtak {

// Reads an Excellon drill file and hands its holes to `sink` in millimetres, in the file's
// order: METRIC or INCH (M71, M72), leading or trailing zeros kept, integer or decimal
// coordinates, the tool table of the header or of the body, G85 slots as a row of holes whose
// ridges stay within `tolerance`. Routed paths (G00, G01 with M15) are counted in `dropped`.
//
// With `job_dialect` the coordinates are read as the drill run reads them, in hundredths of a
// millimetre. Throws ImportError naming the line.
void read_excellon(std::istream& in, double tolerance, bool job_dialect, HoleSink& sink,
                   Dropped& dropped);

// Whether the drill run reads `in` as it is meant: integer coordinates, metric with no number
// format stated, no slots.
bool excellon_in_job_dialect(std::istream& in);

}  // namespace mirtak
