#pragma once

#include <cstdint>
#include <vector>

#include "import/geometry.h"

namespace mirtak {

// The boxes of a layer's clear objects, numbered in the file's order, found by where they lie: a
// grid of about one cell per box over the boxes' extent, each cell listing the boxes that meet it.
// A box over many cells is kept on a short list of its own instead.
class ClearIndex {
  public:
    explicit ClearIndex(const std::vector<Bounds>& boxes);

    // The numbers, from `first` on and in increasing order, of the boxes that meet `box` (touching
    // counts), into `found`.
    void meeting(const Bounds& box, std::uint32_t first, std::vector<std::uint32_t>& found) const;

  private:
    long column(double x) const;
    long row(double y) const;

    const std::vector<Bounds>& boxes_;
    Bounds extent_;
    double cell_ = 1;
    long columns_ = 0;
    long rows_ = 0;
    std::vector<std::uint32_t> cell_start_;  // columns_ × rows_ + 1 offsets into entries_
    std::vector<std::uint32_t> entries_;
    std::vector<std::uint32_t> large_;
};

}  // namespace mirtak
