#include "jobs/optimiser_order.h"

#include <cstdint>
#include <utility>

#include "jobs/optimiser_index.h"

namespace mirtak {

namespace {

// The segment as it stands after passes 0 .. last. Every pass turns a segment so that its start is
// the end point strictly nearer to that pass's current point and leaves it as it was when both are
// equally near; so the latest pass that saw a difference decides, and with none, the file's own
// orientation stands. Going back is short: only current points on the segment's perpendicular
// bisector are equally near to both ends. A segment of no length has its ends equally near to
// every point and is never turned.
Segment oriented(const Segment& s, const std::vector<Point>& current, std::size_t last) {
    if (s.start_x == s.end_x && s.start_y == s.end_y) {
        return s;
    }
    for (std::size_t p = last + 1; p-- > 0;) {
        const double ds = distance(current[p], s.start_x, s.start_y);
        const double de = distance(current[p], s.end_x, s.end_y);
        if (de < ds) {
            return {s.end_x, s.end_y, s.start_x, s.start_y};
        }
        if (ds < de) {
            return s;
        }
    }
    return s;
}

}  // namespace

void order_segments(std::vector<Segment>& segments) {
    const std::size_t m = segments.size();
    if (m < 2) {
        return;
    }
    EndpointIndex index(segments);
    // current[p]: the current point of pass p.
    std::vector<Point> current;
    current.reserve(m - 1);
    std::vector<Segment> ordered(m);
    Point c{0, 0};
    for (std::size_t p = 0; p + 1 < m; ++p) {
        current.push_back(c);
        const std::uint32_t chosen = index.nearest(c);
        index.take(chosen);
        ordered[p] = oriented(segments[chosen], current, p);
        c = {ordered[p].end_x, ordered[p].end_y};
    }
    ordered[m - 1] = oriented(segments[index.nearest(c)], current, m - 2);
    segments = std::move(ordered);
}

}  // namespace mirtak
