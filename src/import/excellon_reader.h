#pragma once

#include <istream>

#include "import/board_sink.h"
#include "import/drill_format.h"
#include "import/dropped.h"

namespace mirtak {

// How a drill file's numbers are read.
struct DrillReading {
    // As the drill run reads them, in hundredths of a millimetre.
    bool job_dialect = false;
    // Otherwise in this format, where the file does not state its own.
    DrillFormat format;
};

// Reads an Excellon drill file and hands its holes to `sink` in millimetres, in the file's
// order: METRIC or INCH (M71, M72), leading or trailing zeros kept, the number format the file
// states or else the one `reading` gives, integer or decimal coordinates, the tool table of the
// header or of the body, repeated holes (R), and G85 slots and the paths routed with the tool
// lowered (M15 to M16 or M17) as rows of holes whose ridges stay within `tolerance`. Routed arcs
// are counted in `dropped`. Throws ImportError naming the line.
void read_excellon(std::istream& in, double tolerance, const DrillReading& reading, HoleSink& sink,
                   Dropped& dropped);

// Whether the drill run reads `in` as it is meant: whole-number coordinates, metric with no number
// format stated, nothing but holes.
bool excellon_in_job_dialect(std::istream& in);

}  // namespace mirtak
