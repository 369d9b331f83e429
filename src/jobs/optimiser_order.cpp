#include "jobs/optimiser_order.h"

#include <cstdint>
#include <utility>

#include "jobs/optimiser_index.h"

namespace mirtak {

namespace {

// The current point of pass p: the origin, then the end of the segment the pass before placed.
Point current_point(const std::vector<Segment>& placed, std::size_t p) {
    return p == 0 ? Point{0, 0} : Point{placed[p - 1].end_x, placed[p - 1].end_y};
}

// The segment as it stands after passes 0 .. last, whose segments are in place. Every pass turns a
// segment so that its start is the end point strictly nearer to that pass's current point and
// leaves it as it was when both are equally near; so the latest pass that saw a difference
// decides, and with none, the file's own orientation stands. Going back is short: only current
// points on the segment's perpendicular bisector are equally near to both ends. A segment of no
// length has its ends equally near to every point and is never turned.
Segment oriented(const Segment& s, const std::vector<Segment>& placed, std::size_t last) {
    if (s.start_x == s.end_x && s.start_y == s.end_y) {
        return s;
    }
    for (std::size_t p = last + 1; p-- > 0;) {
        const Point c = current_point(placed, p);
        const double ds = distance(c, s.start_x, s.start_y);
        const double de = distance(c, s.end_x, s.end_y);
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
    // The table is exchanged as the reference exchanges it, so the segments not yet placed keep
    // the file's orientation and stand in the reference's places; each is turned when placed.
    EndpointIndex index(segments);
    std::uint32_t previous = EndpointIndex::NO_SEGMENT;
    for (std::size_t p = 0; p + 1 < m; ++p) {
        const std::uint32_t chosen = index.nearest(current_point(segments, p), previous);
        std::swap(segments[p], segments[index.take(chosen)]);
        segments[p] = oriented(segments[p], segments, p);
        previous = chosen;
    }
    segments[m - 1] = oriented(segments[m - 1], segments, m - 2);
}

}  // namespace mirtak
