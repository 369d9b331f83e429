#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirtak {

// Square cells over the box of the end points, for a nearest-point search that scans rings of
// cells outwards from the current point. A drawing whose points crowd into a few cells would make
// every scan long, and one whose coordinates are too coarse for the cells' size would blur their
// borders, so neither is given a grid.
class PointGrid {
  public:
    // The grid over this box for this many points, or none where the coordinates are too coarse
    // for its cells (or not finite).
    static std::optional<PointGrid> over(double min_x, double max_x, double min_y, double max_y,
                                         std::size_t points);
    // Whether the cells' counts of points are so uneven that the k-d tree serves better.
    static bool crowded(const std::vector<std::uint32_t>& count, std::size_t points);

    std::uint32_t side() const { return side_; }
    std::uint32_t cells() const { return side_ * side_; }
    // The column (or row) of a coordinate; one outside the box counts in the nearest.
    std::uint32_t column(double x) const { return index(x, min_x_); }
    std::uint32_t row(double y) const { return index(y, min_y_); }
    std::uint32_t cell(double x, double y) const { return row(y) * side_ + column(x); }
    // After the rings up to r around a point are scanned, every point left is farther than this
    // from it by more than the rounding of any coordinate or distance.
    double cleared(std::uint32_t r) const { return (r - 1e-3) * size_; }

  private:
    PointGrid(double min_x, double min_y, double size, std::uint32_t side)
        : min_x_(min_x), min_y_(min_y), size_(size), inverse_(1 / size), side_(side) {}
    std::uint32_t index(double v, double low) const;

    double min_x_;
    double min_y_;
    double size_;
    double inverse_;
    std::uint32_t side_;
};

}  // namespace mirtak
