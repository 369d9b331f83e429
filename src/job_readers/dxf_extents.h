#pragma once

#include <filesystem>
#include <istream>

#include "job_readers/line_reader.h"

namespace mirtak {

// The bounding box of a drawing's LINE, CIRCLE and ARC entities, in mm; all 0 without any. A
// circle counts as its whole square, an arc as the part of the circle it sweeps (its angles turned
// into radians as the preview draws them), so a short arc of a huge circle widens the box only by
// itself.
struct DxfExtents {
    double min_x = 0;
    double max_x = 0;
    double min_y = 0;
    double max_y = 0;
};

DxfExtents dxf_extents(LineReader& lines);
DxfExtents dxf_extents(std::istream& in);
// The caller has checked that the file exists; one that cannot be opened throws FileError.
DxfExtents dxf_extents(const std::filesystem::path& path);

}  // namespace mirtak
