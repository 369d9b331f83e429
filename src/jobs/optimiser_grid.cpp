#include "jobs/optimiser_grid.h"

#include <algorithm>
#include <cmath>

namespace mirtak {

namespace {

// About a point to a cell: the nearest point is then most often within the first ring, and a
// ring costs few points to scan.
constexpr double POINTS_PER_CELL = 1;
// The grid pays while a scan of a point's cell meets a few points on average, weighted by how
// often a point is in a crowded cell: the sum of the squares of the cells' counts over the points.
constexpr double MOST_CROWDING = 16;
// The cells' borders are computed from coordinates rounded to about 1e-16 of their magnitude; the
// grid stays exact while that is far below the margin `cleared` leaves.
constexpr double LEAST_CELL_OVER_MAGNITUDE = 1e-9;

}  // namespace

std::uint32_t PointGrid::index(double v, double low) const {
    const double t = std::clamp((v - low) * inverse_, 0.0, static_cast<double>(side_ - 1));
    return static_cast<std::uint32_t>(t);
}

std::optional<PointGrid> PointGrid::over(double min_x, double max_x, double min_y, double max_y,
                                         std::size_t points) {
    if (points == 0 || !std::isfinite(min_x) || !std::isfinite(max_x) || !std::isfinite(min_y) ||
        !std::isfinite(max_y)) {
        return std::nullopt;
    }
    const double extent = std::max(max_x - min_x, max_y - min_y);
    const auto side = static_cast<std::uint32_t>(
        std::clamp(std::sqrt(static_cast<double>(points) / POINTS_PER_CELL), 1.0, 4096.0));
    const double size = extent / side;
    const double magnitude =
        std::max({std::fabs(min_x), std::fabs(max_x), std::fabs(min_y), std::fabs(max_y)});
    if (!(size > magnitude * LEAST_CELL_OVER_MAGNITUDE) || !std::isfinite(1 / size)) {
        return std::nullopt;
    }
    return PointGrid(min_x, min_y, size, side);
}

bool PointGrid::crowded(const std::vector<std::uint32_t>& count, std::size_t points) {
    double crowding = 0;
    for (const std::uint32_t c : count) {
        crowding += static_cast<double>(c) * c;
    }
    return crowding > MOST_CROWDING * static_cast<double>(points);
}

}  // namespace mirtak
