#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/optimiser_grid.h"
#include "jobs/optimiser_segment.h"

namespace mirtak {

// The remaining segments of the greedy ordering, in the places of the reference's table, found by
// their end points. Each distinct end point is held once, with the remaining segments that end
// there in a heap by place, so a thousand segments at one point cost one entry and the lowest
// place among them is at hand. The points are found through a grid of cells where they spread
// evenly enough, else through a k-d tree. The current point is most often the end point of other
// segments too, so the search first looks for a point at distance 0, which only the cells or boxes
// touching the current point can hold, before it looks further afield. Each cell and each node of
// the tree keeps how many of its points still have a segment, so emptied parts of the drawing cost
// little to pass over.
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
    // The place where a remaining segment stands.
    std::uint32_t place(std::uint32_t segment) const { return place_[segment]; }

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
    // A segment in a point's heap with its place, which the heap reads without looking the place
    // up; a segment taken out keeps the place it had.
    struct Entry {
        std::uint32_t place;
        std::uint32_t segment;
    };
    struct Best {
        double distance;
        std::uint32_t place;
        std::uint32_t segment;
    };

    bool sort_into_grid(std::vector<std::uint32_t>& point_of);
    std::uint32_t build(std::uint32_t begin, std::uint32_t end);
    void search(Point c, Best& best) const;
    void search_grid(Point c, Best& best) const;
    void search_tree(std::uint32_t node, Point c, Best& best) const;
    void scan(std::uint32_t begin, std::uint32_t end, Point c, Best& best) const;
    double bound(const Node& n, Point c) const;
    static bool later(const Entry& a, const Entry& b);
    void pop(EndPoint& p);
    void sink_top(EndPoint& p);
    void drop_taken(std::uint32_t point);

    std::vector<EndPoint> points_;
    std::vector<Entry> heap_;
    std::vector<Node> nodes_;
    // With a grid, the points of cell k are [cell_begin_[k], cell_begin_[k + 1]), and
    // cell_alive_[k] of them have a segment left; the tree is then not built.
    std::optional<PointGrid> grid_;
    std::vector<std::uint32_t> cell_begin_;
    std::vector<std::uint32_t> cell_alive_;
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
