#pragma once

#include <istream>

#include "import/board_sink.h"
#include "import/dropped.h"

namespace mirtak {

// Reads a Gerber file (RS-274X with or without the X2 attributes) and hands its image to `sink`
// in millimetres, with each change of polarity: strokes of round apertures as they stand, arcs as
// chords within `tolerance`, round pads as flashes, every other pad, every region contour and
// every stroke of a rectangle as a filled shape; step-and-repeat blocks repeated. Attributes and
// comments carry no geometry; what has geometry but cannot be carried (the moiré primitive,
// image parameters) is counted in `dropped`.
//
// With `job_dialect` the file is read as the Gerber job reads it (a G03 block with I is a full
// circle), for files already written for the jobs. Throws ImportError naming the line.
void read_gerber(std::istream& in, double tolerance, bool job_dialect, BoardSink& sink,
                 Dropped& dropped);

// Whether the Gerber job reads `in` as it is meant: only G54-selected round and rectangular
// apertures, straight strokes, the job's full circles, hundredths of a millimetre, nothing of
// macros, regions, polarity or arcs with J.
bool gerber_in_job_dialect(std::istream& in);

}  // namespace mirtak
