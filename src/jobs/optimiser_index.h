#pragma once

#include <cstdint>
#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// The remaining segments of the greedy ordering, in the places of the reference's table, found by
// their end points. A k-d tree holds each distinct end point once, with the remaining segments
// that end there in a heap by place, so a thousand segments at one point cost one entry of the
// tree and the lowest place among them is at hand. The current point is most often the end point
// of other segments too, so the search first looks for a point at distance 0, which only the boxes
// touching the current point can hold, before it looks further afield. Each node keeps the box of
// its points and how many of them still have a segment, so emptied parts of the drawing cost
// nothing to pass over.
class EndpointIndex {
  public:
    explicit EndpointIndex(const std::vector<Segment>& segments);

    // The remaining segment whose nearer end point is nearest to c; among those at exactly the same
    // distance, the one in the lowest place. At least one segment must remain. `previous` is the
    // segment one of whose ends c is, or NO_SEGMENT.
    static constexpr std::uint32_t NO_SEGMENT = 0xFFFFFFFF;
    std::uint32_t nearest(Point c, std::uint32_t previous = NO_SEGMENT) const;

    // Takes the segment out as the reference's exchange does: it goes to the first remaining place,
    // and the segment that stood there moves to the place it leaves, which is returned.
    std::uint32_t take(std::uint32_t segment);

  private:
    struct EndPoint {
        double x;
        double y;
        // Its segments, a min-heap by place in heap_[begin, begin + size). Segments taken out stay
        // below the top until they reach it; the top is always a remaining segment, and an empty
        // heap marks a point with none left.
        std::uint32_t begin;
        std::uint32_t size;
    };
    // The box is kept in floats, rounded outwards, so it still holds every point of the node and
    // its bound is never above a true distance, and the tree takes less room than in doubles.
    struct Node {
        float min_x;
        float max_x;
        float min_y;
        float max_y;
        std::uint32_t begin;  // points [begin, end)
        std::uint32_t end;
        std::uint32_t right;  // 0 for a leaf; the left child follows its parent
        std::uint32_t alive;  // points with a segment left
    };
    struct Best {
        double distance;
        std::uint32_t place;
        std::uint32_t segment;
    };

    std::uint32_t build(std::uint32_t begin, std::uint32_t end);
    void search(std::uint32_t node, Point c, Best& best) const;
    double bound(const Node& n, Point c) const;
    bool later(std::uint32_t a, std::uint32_t b) const;
    void pop(EndPoint& p);
    void push(EndPoint& p, std::uint32_t segment);
    void drop_taken(std::uint32_t point);

    std::vector<EndPoint> points_;
    std::vector<std::uint32_t> heap_;
    std::vector<Node> nodes_;
    // The points of each segment's start and end (the same point for a segment of no length).
    std::vector<std::uint32_t> start_point_;
    std::vector<std::uint32_t> end_point_;
    // The reference's table: the place of each segment, the segment at each place, and the first
    // place still held by a remaining segment.
    std::vector<std::uint32_t> place_;
    std::vector<std::uint32_t> at_;
    std::uint32_t first_place_ = 0;
    std::vector<bool> taken_;
    // Whether some coordinate is so near 0 that two distinct points may be computed at distance 0.
    bool tiny_coordinates_ = false;
};

}  // namespace mirtak
