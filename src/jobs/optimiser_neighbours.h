#pragma once

#include <cstdint>
#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// The k nearest points to each end of a set of pieces, leaving out the other end of the same
// piece: points 2g and 2g + 1 are the two ends of piece g. Each list holds up to k indices, nearest
// first. Built through a k-d tree in O(n log n) time and O(n k) memory; a thousand points at one
// position cost no more than scattered ones, since a box no nearer than the k-th point found so far
// is never entered.
class NeighbourLists {
  public:
    NeighbourLists(const std::vector<Point>& ends, std::uint32_t k);

    // The neighbours of point i, nearest first.
    const std::uint32_t* begin(std::uint32_t i) const { return &lists_[std::size_t{i} * k_]; }
    const std::uint32_t* end(std::uint32_t i) const { return begin(i) + counts_[i]; }

  private:
    std::uint32_t k_;
    std::vector<std::uint32_t> lists_;
    std::vector<std::uint8_t> counts_;
};

}  // namespace mirtak
