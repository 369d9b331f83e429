/*
 * Orders the segments in place: each pass measures the whole unplaced tail, swaps the winner to
 * its front and goes on from that segment's end.
 */
#include "jobs/optimiser_reference.h"

#include <utility>

namespace mirtak {

namespace {

// Turns the segment round when its end is strictly nearer to c; returns the nearer distance.
double orient_towards(Segment& s, Point c) {
    const double ds = distance(c, s.start_x, s.start_y);
    const double de = distance(c, s.end_x, s.end_y);
    if (de < ds) {
        std::swap(s.start_x, s.end_x);
        std::swap(s.start_y, s.end_y);
        return de;
    }
    return ds;
}

}  // namespace

void order_segments_reference(std::vector<Segment>& segments) {
    const std::size_t m = segments.size();
    if (m < 2) {
        return;
    }
    Point c{0, 0};
    // The last segment gets no pass of its own and keeps the direction the final pass left it in.
    for (std::size_t p = 0; p + 1 < m; ++p) {
        double best = orient_towards(segments[p], c);
        std::size_t candidate = p;
        for (std::size_t j = p + 1; j < m; ++j) {
            const double d = orient_towards(segments[j], c);
            // Strict, so distances 3, 2, 2 choose the second segment.
            if (d < best) {
                best = d;
                candidate = j;
            }
        }
        std::swap(segments[p], segments[candidate]);
        c = {segments[p].end_x, segments[p].end_y};
    }
}

}  // namespace mirtak
