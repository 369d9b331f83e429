#pragma once

#include <string>
#include <vector>

#include "tools/mirtak_sim_motion.h"

namespace mirtak {

// The picture of --machine-path: every step the simulated machine made in the plane (work red,
// travel grey), the table outline (`table_x` × `table_y` mm), a 10 mm grid on the table, a scale
// bar and a legend, as an SVG document in mm with Y up as on the machine. Each stretch of the
// path is one <path> of class "work" or "travel" in motor units, mapped to mm by its transform.
std::string machine_path_svg(const std::vector<PathStretch>& path, const MeasuredMotion& m,
                             double table_x, double table_y);

}  // namespace mirtak
