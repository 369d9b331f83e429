#include "jobs/optimiser_index.h"

#include <algorithm>
#include <limits>

namespace mirtak {

namespace {

constexpr std::uint32_t LEAF_SIZE = 8;

}  // namespace

EndpointIndex::EndpointIndex(const std::vector<Segment>& segments)
    : first_entry_(segments.size()),
      second_entry_(segments.size()),
      removed_(segments.size(), false) {
    entries_.reserve(2 * segments.size());
    for (std::uint32_t i = 0; i < segments.size(); ++i) {
        entries_.push_back({segments[i].start_x, segments[i].start_y, i});
        entries_.push_back({segments[i].end_x, segments[i].end_y, i});
    }
    nodes_.reserve(4 * entries_.size() / LEAF_SIZE + 1);
    leaf_of_entry_.resize(entries_.size());
    build(0, static_cast<std::uint32_t>(entries_.size()), 0);
    // The tree has reordered the entries; find each segment's two again.
    std::vector<bool> seen(segments.size(), false);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
        const std::uint32_t s = entries_[e].segment;
        (seen[s] ? second_entry_ : first_entry_)[s] = e;
        seen[s] = true;
    }
}

std::uint32_t EndpointIndex::build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent) {
    const auto id = static_cast<std::uint32_t>(nodes_.size());
    Node n{};
    n.min_x = n.min_y = std::numeric_limits<double>::infinity();
    n.max_x = n.max_y = -std::numeric_limits<double>::infinity();
    for (std::uint32_t e = begin; e < end; ++e) {
        n.min_x = std::min(n.min_x, entries_[e].x);
        n.max_x = std::max(n.max_x, entries_[e].x);
        n.min_y = std::min(n.min_y, entries_[e].y);
        n.max_y = std::max(n.max_y, entries_[e].y);
    }
    n.begin = begin;
    n.end = end;
    n.parent = parent;
    n.alive = end - begin;
    nodes_.push_back(n);
    if (end - begin <= LEAF_SIZE) {
        for (std::uint32_t e = begin; e < end; ++e) {
            leaf_of_entry_[e] = id;
        }
        return id;
    }
    // Split at the median along the wider side of the box.
    const bool along_x = n.max_x - n.min_x >= n.max_y - n.min_y;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(
        entries_.begin() + begin, entries_.begin() + middle, entries_.begin() + end,
        [along_x](const Entry& a, const Entry& b) { return along_x ? a.x < b.x : a.y < b.y; });
    const std::uint32_t left = build(begin, middle, id);
    const std::uint32_t right = build(middle, end, id);
    nodes_[id].left = left;
    nodes_[id].right = right;
    return id;
}

void EndpointIndex::remove(std::uint32_t segment) {
    removed_[segment] = true;
    for (const std::uint32_t e : {first_entry_[segment], second_entry_[segment]}) {
        std::uint32_t node = leaf_of_entry_[e];
        while (true) {
            --nodes_[node].alive;
            if (node == 0) {
                break;
            }
            node = nodes_[node].parent;
        }
    }
}

// No end point in the box is nearer to c than this: each rounded step of length() is monotone,
// and the box side is at least as near to c as any coordinate within it.
double EndpointIndex::bound(const Node& n, Point c) const {
    const double dx = c.x < n.min_x ? n.min_x - c.x : (c.x > n.max_x ? c.x - n.max_x : 0.0);
    const double dy = c.y < n.min_y ? n.min_y - c.y : (c.y > n.max_y ? c.y - n.max_y : 0.0);
    return length(dx, dy);
}

std::uint32_t EndpointIndex::nearest(Point c, const std::vector<std::uint32_t>& rank) const {
    Best best{std::numeric_limits<double>::infinity(), std::numeric_limits<std::uint32_t>::max(),
              0};
    search(0, c, rank, best);
    return best.segment;
}

void EndpointIndex::search(std::uint32_t node, Point c, const std::vector<std::uint32_t>& rank,
                           Best& best) const {
    const Node& n = nodes_[node];
    if (n.alive == 0) {
        return;
    }
    if (n.left == 0) {
        for (std::uint32_t e = n.begin; e < n.end; ++e) {
            const Entry& entry = entries_[e];
            if (removed_[entry.segment]) {
                continue;
            }
            const double d = distance(c, entry.x, entry.y);
            const std::uint32_t r = rank[entry.segment];
            if (d < best.distance || (d == best.distance && r < best.rank)) {
                best = {d, r, entry.segment};
            }
        }
        return;
    }
    // Nearer child first; a child is entered while it may hold a point at the best distance or
    // nearer, since an equal distance with a lower rank still wins.
    std::uint32_t first = n.left;
    std::uint32_t second = n.right;
    double first_bound = bound(nodes_[first], c);
    double second_bound = bound(nodes_[second], c);
    if (second_bound < first_bound) {
        std::swap(first, second);
        std::swap(first_bound, second_bound);
    }
    if (first_bound <= best.distance) {
        search(first, c, rank, best);
    }
    if (second_bound <= best.distance) {
        search(second, c, rank, best);
    }
}

}  // namespace mirtak
