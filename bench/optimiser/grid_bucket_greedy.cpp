/*
 * Orders segments for short pen-up travel by repeatedly taking the untaken segment with the end
 * nearest to the current point, which begins at the origin. Both ends of each segment are first
 * sorted by bucket into one flat array. Each search then scans that array bucket by bucket, and
 * the far end of the chosen segment becomes the next current point. An empty drawing gives an
 * empty result.
 */
#include "optimiser/grid_bucket_greedy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

using mirtak::Segment;

std::vector<Segment> grid_bucket_greedy(const std::vector<Segment>& drawing) {
    const std::size_t n = drawing.size();
    // An end's number e packs two things: e / 2 is the segment and e % 2 is 0 for its start, 1 for
    // its end, so 7 is the end of segment 3.
    auto x = [&](std::uint32_t e) { return e % 2 ? drawing[e / 2].end_x : drawing[e / 2].start_x; };
    auto y = [&](std::uint32_t e) { return e % 2 ? drawing[e / 2].end_y : drawing[e / 2].start_y; };
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (std::uint32_t e = 0; e < 2 * n; ++e) {
        min_x = e ? std::min(min_x, x(e)) : x(e);
        max_x = e ? std::max(max_x, x(e)) : x(e);
        min_y = e ? std::min(min_y, y(e)) : y(e);
        max_y = e ? std::max(max_y, y(e)) : y(e);
    }
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    // The 1e-9 floor keeps the division in column() from being by zero when all ends coincide.
    const double cell = std::max({max_x - min_x, max_y - min_y, 1e-9}) / side;
    auto column = [&](double v, double low) {
        // The clamp takes in the upper edge and an origin outside the drawing: with 10 cells of 10
        // mm, 100 mm gives 10 and becomes 9.
        return std::clamp(static_cast<int>((v - low) / cell), 0, side - 1);
    };
    auto bucket = [&](double px, double py) {
        return column(py, min_y) * side + column(px, min_x);
    };
    std::vector<std::uint32_t> first(std::size_t(side) * side + 1, 0), size(first.size(), 0);
    std::vector<std::uint32_t> ends(2 * n);
    for (std::uint32_t e = 0; e < 2 * n; ++e) {
        // Counting one place ahead makes the running sum leave in first[b] the index where bucket
        // b begins.
        ++first[bucket(x(e), y(e)) + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    for (std::uint32_t e = 0; e < 2 * n; ++e) {
        const int b = bucket(x(e), y(e));
        ends[first[b] + size[b]++] = e;
    }
    std::vector<char> taken(n, 0);
    std::vector<Segment> out;
    out.reserve(n);
    double cx = 0, cy = 0, best = 0;
    std::uint32_t chosen = 0;
    auto scan = [&](int i, int j) {
        const int b = j * side + i;
        for (std::uint32_t k = 0; k < size[b];) {
            const std::uint32_t e = ends[first[b] + k];
            if (taken[e / 2]) {
                // The bucket's last end fills the gap, so k stays put to test it too.
                ends[first[b] + k] = ends[first[b] + --size[b]];
                continue;
            }
            const double d = std::hypot(x(e) - cx, y(e) - cy);
            if (d < best) {
                best = d;
                chosen = e;
            }
            ++k;
        }
    };
    while (out.size() < n) {
        const int bx = column(cx, min_x), by = column(cy, min_y);
        best = std::numeric_limits<double>::infinity();
        // Ring r's buckets are at least (r - 1) cells away from the current point.
        for (int r = 0; r <= side && !(best <= (r - 1) * cell); ++r) {
            for (int j = std::max(0, by - r); j <= std::min(side - 1, by + r); ++j) {
                // Top and bottom rows are scanned whole, the rows between only at their two sides,
                // so no bucket is visited twice.
                if (j == by - r || j == by + r) {
                    for (int i = std::max(0, bx - r); i <= std::min(side - 1, bx + r); ++i) {
                        scan(i, j);
                    }
                    continue;
                }
                if (bx - r >= 0) {
                    scan(bx - r, j);
                }
                if (bx + r < side) {
                    scan(bx + r, j);
                }
            }
        }
        taken[chosen / 2] = 1;
        const Segment& s = drawing[chosen / 2];
        // A segment reached at its end is reversed, so drawing starts from the nearer point.
        out.push_back(chosen % 2 ? Segment{s.end_x, s.end_y, s.start_x, s.start_y} : s);
        cx = out.back().end_x;
        cy = out.back().end_y;
    }
    return out;
}
