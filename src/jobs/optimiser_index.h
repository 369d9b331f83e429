#pragma once

#include <cstdint>
#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// A k-d tree over both end points of every segment, from which whole segments are removed as the
// ordering takes them. Each node keeps the box of its points and how many of them are still in,
// so emptied parts of the drawing cost nothing to pass over.
class EndpointIndex {
  public:
    explicit EndpointIndex(const std::vector<Segment>& segments);

    // The remaining segment whose nearer end point is nearest to c; among those at exactly the same
    // distance, the one with the lowest rank[segment]. At least one segment must remain.
    std::uint32_t nearest(Point c, const std::vector<std::uint32_t>& rank) const;

    void remove(std::uint32_t segment);

  private:
    struct Entry {
        double x;
        double y;
        std::uint32_t segment;
    };
    struct Node {
        double min_x;
        double max_x;
        double min_y;
        double max_y;
        std::uint32_t begin;  // entries [begin, end)
        std::uint32_t end;
        std::uint32_t left;  // children, 0 for a leaf (the root is never a child)
        std::uint32_t right;
        std::uint32_t parent;
        std::uint32_t alive;  // end points still in
    };
    struct Best {
        double distance;
        std::uint32_t rank;
        std::uint32_t segment;
    };

    std::uint32_t build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent);
    void search(std::uint32_t node, Point c, const std::vector<std::uint32_t>& rank,
                Best& best) const;
    double bound(const Node& n, Point c) const;

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> leaf_of_entry_;
    // The two entries of each segment.
    std::vector<std::uint32_t> first_entry_;
    std::vector<std::uint32_t> second_entry_;
    std::vector<bool> removed_;
};

}  // namespace mirtak
