#include "jobs/optimiser_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace mirtak {

namespace {

constexpr std::uint32_t LEAF_SIZE = 16;

float rounded_down(double v) {
    const auto f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity())
                                      : f;
}

float rounded_up(double v) {
    const auto f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity())
                                      : f;
}

// Distinct coordinates no smaller than this (or 0) differ by enough that the square of their
// difference is above 0, so distinct points are never at distance 0.
bool is_tiny(double v) {
    return v != 0 && std::fabs(v) < 1e-140;
}

std::size_t position_hash(double x, double y) {
    // -0 and 0 are one position: adding 0 makes both 0.
    const auto bx = std::bit_cast<std::uint64_t>(x + 0.0);
    const auto by = std::bit_cast<std::uint64_t>(y + 0.0);
    std::uint64_t h =
        bx * 0x9E3779B97F4A7C15ULL ^ (by + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 31;
    return static_cast<std::size_t>(h * 0x94D049BB133111EBULL >> 16);
}

}  // namespace

EndpointIndex::EndpointIndex(const std::vector<Segment>& segments)
    : start_point_(segments.size()),
      end_point_(segments.size()),
      place_(segments.size()),
      at_(segments.size()),
      taken_(segments.size(), false) {
    std::iota(place_.begin(), place_.end(), 0U);
    std::iota(at_.begin(), at_.end(), 0U);
    // Both ends of every segment (corner 2s is the start of segment s, 2s + 1 its end),
    // gathered by position through a hash table; within a position by segment, which is each
    // segment's first place, so every group is a heap by place already.
    auto x = [&segments](std::uint32_t k) {
        return k % 2 == 0 ? segments[k / 2].start_x : segments[k / 2].end_x;
    };
    auto y = [&segments](std::uint32_t k) {
        return k % 2 == 0 ? segments[k / 2].start_y : segments[k / 2].end_y;
    };
    const auto corners = static_cast<std::uint32_t>(2 * segments.size());
    std::vector<std::uint32_t> point_of(corners);
    std::uint32_t distinct = 0;
    {
        std::size_t slots = 1;
        while (slots < 2 * std::size_t{corners}) {
            slots *= 2;
        }
        // Each slot holds a point, which is compared with the corner where it stands in the
        // points rather than at the corner that made it: the points lie close together in
        // memory, the corners all over the drawing.
        constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> point_at(slots, kEmpty);
        for (std::uint32_t k = 0; k < corners; ++k) {
            const double px = x(k), py = y(k);
            tiny_coordinates_ = tiny_coordinates_ || is_tiny(px) || is_tiny(py);
            std::size_t slot = position_hash(px, py) & (slots - 1);
            while (point_at[slot] != kEmpty &&
                   !(points_[point_at[slot]].x == px && points_[point_at[slot]].y == py)) {
                slot = (slot + 1) & (slots - 1);
            }
            if (point_at[slot] == kEmpty) {
                point_at[slot] = distinct++;
                points_.push_back({px, py, 0, 0});
            }
            point_of[k] = point_at[slot];
        }
    }
    // A segment of no length is entered at its point once.
    auto entered = [&point_of](std::uint32_t k) {
        return k % 2 == 0 || point_of[k] != point_of[k - 1];
    };
    for (std::uint32_t k = 0; k < corners; ++k) {
        points_[point_of[k]].size += entered(k);
    }
    std::uint32_t begin = 0;
    for (EndPoint& point : points_) {
        point.begin = begin;
        begin += point.size;
        point.size = 0;
    }
    heap_.resize(begin);
    for (std::uint32_t k = 0; k < corners; ++k) {
        if (entered(k)) {
            EndPoint& point = points_[point_of[k]];
            heap_[point.begin + point.size++] = {k / 2, k / 2};
        }
    }
    if (sort_into_grid(point_of)) {
        for (std::size_t s = 0; s < segments.size(); ++s) {
            start_point_[s] = point_of[2 * s];
            end_point_[s] = point_of[2 * s + 1];
        }
        return;
    }
    nodes_.reserve(4 * points_.size() / LEAF_SIZE + 1);
    build(0, static_cast<std::uint32_t>(points_.size()));
    // The tree has reordered the points; find each segment's two again.
    for (std::uint32_t p = 0; p < points_.size(); ++p) {
        const EndPoint& point = points_[p];
        for (std::uint32_t e = point.begin; e < point.begin + point.size; ++e) {
            const std::uint32_t segment = heap_[e].segment;
            const Segment& s = segments[segment];
            if (s.start_x == point.x && s.start_y == point.y) {
                start_point_[segment] = p;
            }
            if (s.end_x == point.x && s.end_y == point.y) {
                end_point_[segment] = p;
            }
        }
    }
}

// Orders the points by cell, when the drawing suits a grid, and each corner's point with them.
bool EndpointIndex::sort_into_grid(std::vector<std::uint32_t>& point_of) {
    double min_x = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_y = max_x;
    for (const EndPoint& p : points_) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    grid_ = PointGrid::over(min_x, max_x, min_y, max_y, points_.size());
    if (!grid_) {
        return false;
    }
    // The counts of the cells, in cell_begin_ one place on, become the cells' ends as each
    // point is given its place, and then move back to be their beginnings.
    cell_begin_.assign(std::size_t{grid_->cells()} + 1, 0);
    for (const EndPoint& p : points_) {
        ++cell_begin_[grid_->cell(p.x, p.y) + 1];
    }
    if (PointGrid::crowded(cell_begin_, points_.size())) {
        grid_.reset();
        cell_begin_ = {};
        return false;
    }
    std::partial_sum(cell_begin_.begin(), cell_begin_.end(), cell_begin_.begin());
    std::vector<std::uint32_t> moved_to(points_.size());
    for (std::uint32_t p = 0; p < points_.size(); ++p) {
        moved_to[p] = cell_begin_[grid_->cell(points_[p].x, points_[p].y)]++;
    }
    std::copy_backward(cell_begin_.begin(), cell_begin_.end() - 1, cell_begin_.end());
    cell_begin_[0] = 0;
    for (std::uint32_t& point : point_of) {
        point = moved_to[point];
    }
    // In place, cycle by cycle, so that a drawing of a million segments is not held twice.
    for (std::uint32_t p = 0; p < points_.size(); ++p) {
        while (moved_to[p] != p) {
            const std::uint32_t to = moved_to[p];
            std::swap(points_[p], points_[to]);
            std::swap(moved_to[p], moved_to[to]);
        }
    }
    moved_to = {};
    cell_alive_.resize(grid_->cells());
    std::adjacent_difference(cell_begin_.begin() + 1, cell_begin_.end(), cell_alive_.begin());
    return true;
}

std::uint32_t EndpointIndex::build(std::uint32_t begin, std::uint32_t end) {
    const auto id = static_cast<std::uint32_t>(nodes_.size());
    double min_x = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_y = max_x;
    for (std::uint32_t e = begin; e < end; ++e) {
        min_x = std::min(min_x, points_[e].x);
        max_x = std::max(max_x, points_[e].x);
        min_y = std::min(min_y, points_[e].y);
        max_y = std::max(max_y, points_[e].y);
    }
    nodes_.push_back({rounded_down(min_x), rounded_up(max_x), rounded_down(min_y),
                      rounded_up(max_y), begin, end, 0, end - begin});
    if (end - begin <= LEAF_SIZE) {
        return id;
    }
    // Split at the median along the wider side of the box.
    const bool along_x = max_x - min_x >= max_y - min_y;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(points_.begin() + begin, points_.begin() + middle, points_.begin() + end,
                     [along_x](const EndPoint& a, const EndPoint& b) {
                         return along_x ? a.x < b.x : a.y < b.y;
                     });
    build(begin, middle);
    const std::uint32_t right = build(middle, end);
    nodes_[id].right = right;
    return id;
}

// The heaps' order: the standard heap functions keep the greatest on top, so a segment in a later
// place counts as the lesser.
bool EndpointIndex::later(const Entry& a, const Entry& b) {
    return a.place > b.place;
}

void EndpointIndex::pop(EndPoint& p) {
    const auto first = heap_.begin() + p.begin;
    std::pop_heap(first, first + p.size, later);
    --p.size;
}

// The top moved down past every segment in an earlier place, as the heap's order wants.
void EndpointIndex::sink_top(EndPoint& p) {
    const auto first = heap_.begin() + p.begin;
    const Entry moving = first[0];
    std::uint32_t i = 0;
    for (std::uint32_t child = 1; child < p.size; child = 2 * i + 1) {
        if (child + 1 < p.size && later(first[child], first[child + 1])) {
            ++child;
        }
        if (!later(moving, first[child])) {
            break;
        }
        first[i] = first[child];
        i = child;
    }
    first[i] = moving;
}

// Brings a remaining segment back to the top of the point's heap, or empties it and counts the
// point out of the tree when none is left.
void EndpointIndex::drop_taken(std::uint32_t point) {
    EndPoint& p = points_[point];
    if (p.size == 0) {
        return;
    }
    while (p.size > 0 && taken_[heap_[p.begin].segment]) {
        pop(p);
    }
    if (p.size > 0) {
        return;
    }
    if (grid_) {
        --cell_alive_[grid_->cell(p.x, p.y)];
        return;
    }
    // Down from the root through the nodes whose range of points holds it.
    for (std::uint32_t node = 0;;) {
        --nodes_[node].alive;
        const Node& n = nodes_[node];
        if (n.right == 0) {
            break;
        }
        node = point < nodes_[n.right].begin ? node + 1 : n.right;
    }
}

std::uint32_t EndpointIndex::take(std::uint32_t segment) {
    const std::uint32_t place = place_[segment];
    const std::uint32_t displaced = at_[first_place_];
    const std::uint32_t a = start_point_[displaced];
    const std::uint32_t b = end_point_[displaced];
    if (displaced != segment) {
        // The displaced segment holds the lowest place of all that remain, so it is the top of
        // both its heaps; its place grows, and it sinks to where the new place belongs.
        place_[displaced] = place;
        at_[place] = displaced;
        heap_[points_[a].begin].place = place;
        sink_top(points_[a]);
        if (b != a) {
            heap_[points_[b].begin].place = place;
            sink_top(points_[b]);
        }
    }
    // The segment taken keeps its old place in the heaps it still sits in, so their order holds
    // until it reaches a top and is dropped.
    taken_[segment] = true;
    ++first_place_;
    for (const std::uint32_t point : {a, b, start_point_[segment], end_point_[segment]}) {
        drop_taken(point);
    }
    return place;
}

// No end point in the box is nearer to c than this: each rounded step of length() is monotone,
// and the box side is at least as near to c as any coordinate within it.
double EndpointIndex::bound(const Node& n, Point c) const {
    const double min_x = n.min_x, max_x = n.max_x, min_y = n.min_y, max_y = n.max_y;
    const double dx = c.x < min_x ? min_x - c.x : (c.x > max_x ? c.x - max_x : 0.0);
    const double dy = c.y < min_y ? min_y - c.y : (c.y > max_y ? c.y - max_y : 0.0);
    return length(dx, dy);
}

std::uint32_t EndpointIndex::nearest(Point c, std::uint32_t previous) const {
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    if (previous != NO_SEGMENT && !tiny_coordinates_) {
        // c is a point of the index, and every other point lies at a distance above 0: its own
        // remaining segment with the lowest place is the answer, and with none left there, only
        // the search at large can find one.
        const EndPoint& end = points_[end_point_[previous]];
        const EndPoint& at = end.x == c.x && end.y == c.y ? end : points_[start_point_[previous]];
        if (at.size > 0) {
            return heap_[at.begin].segment;
        }
        Best best{std::numeric_limits<double>::infinity(), kNone, 0};
        search(c, best);
        return best.segment;
    }
    // First a point at distance 0, which prunes every box that does not touch c; only if there is
    // none, the search at large.
    Best best{0, kNone, 0};
    search(c, best);
    if (best.place == kNone) {
        best.distance = std::numeric_limits<double>::infinity();
        search(c, best);
    }
    return best.segment;
}

// Every point is weighed by its distance, then by the place of its segment, so the grid and the
// tree find the same one.
void EndpointIndex::search(Point c, Best& best) const {
    if (grid_) {
        search_grid(c, best);
    } else {
        search_tree(0, c, best);
    }
}

void EndpointIndex::scan(std::uint32_t begin, std::uint32_t end, Point c, Best& best) const {
    for (std::uint32_t e = begin; e < end; ++e) {
        const EndPoint& p = points_[e];
        if (p.size == 0) {
            continue;
        }
        const double d = distance(c, p.x, p.y);
        const Entry& top = heap_[p.begin];
        if (d < best.distance || (d == best.distance && top.place < best.place)) {
            best = {d, top.place, top.segment};
        }
    }
}

// Rings of cells outwards from the cell of c (the nearest cell for a c outside the grid), until
// every point left is farther than the best.
void EndpointIndex::search_grid(Point c, Best& best) const {
    const PointGrid& grid = *grid_;
    const auto side = static_cast<std::int64_t>(grid.side());
    const std::int64_t cx = grid.column(c.x), cy = grid.row(c.y);
    const std::int64_t reach = std::max({cx, side - 1 - cx, cy, side - 1 - cy});
    auto scan_cell = [&](std::int64_t i, std::int64_t j) {
        const auto cell = static_cast<std::size_t>(j * side + i);
        if (cell_alive_[cell] > 0) {
            scan(cell_begin_[cell], cell_begin_[cell + 1], c, best);
        }
    };
    for (std::int64_t r = 0; r <= reach; ++r) {
        const std::int64_t left = std::max<std::int64_t>(0, cx - r);
        const std::int64_t right = std::min(side - 1, cx + r);
        for (std::int64_t j = std::max<std::int64_t>(0, cy - r); j <= std::min(side - 1, cy + r);
             ++j) {
            if (j == cy - r || j == cy + r) {
                for (std::int64_t i = left; i <= right; ++i) {
                    scan_cell(i, j);
                }
            } else {
                if (cx - r >= 0) {
                    scan_cell(cx - r, j);
                }
                if (cx + r < side) {
                    scan_cell(cx + r, j);
                }
            }
        }
        if (best.distance < grid.cleared(static_cast<std::uint32_t>(r))) {
            return;
        }
    }
}

void EndpointIndex::search_tree(std::uint32_t node, Point c, Best& best) const {
    const Node& n = nodes_[node];
    if (n.alive == 0) {
        return;
    }
    if (n.right == 0) {
        scan(n.begin, n.end, c, best);
        return;
    }
    // Nearer child first; a child is entered while it may hold a point at the best distance or
    // nearer, since an equal distance with a lower place still wins.
    std::uint32_t first = node + 1;
    std::uint32_t second = n.right;
    double first_bound = bound(nodes_[first], c);
    double second_bound = bound(nodes_[second], c);
    if (second_bound < first_bound) {
        std::swap(first, second);
        std::swap(first_bound, second_bound);
    }
    if (first_bound <= best.distance) {
        search_tree(first, c, best);
    }
    if (second_bound <= best.distance) {
        search_tree(second, c, best);
    }
}

}  // namespace mirtak
