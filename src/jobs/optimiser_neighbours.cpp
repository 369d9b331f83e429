/*
 * For every end point, finds up to k nearest end points belonging to other pieces and stores them
 * nearest first in one flat array. The two ends of piece p stand at 2p and 2p + 1 in the input. A
 * k-d tree is built once over all the points, then asked about each point in turn, and the answers
 * are written under the points' own numbers. After building, the tree is only read.
 */
#include "jobs/optimiser_neighbours.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace mirtak {

namespace {

constexpr std::uint32_t LEAF_SIZE = 8;

struct Node {
    double min_x;
    double max_x;
    double min_y;
    double max_y;
    std::uint32_t begin;  // order[begin, end)
    std::uint32_t end;
    std::uint32_t right;  // 0 for a leaf; the left child follows its parent
};

struct Candidate {
    double distance;
    std::uint32_t point;
};

// Only the numbers in order_ are rearranged, so candidates carry the caller's own point numbers.
// The points are held by reference and must outlive the tree.
class Tree {
  public:
    explicit Tree(const std::vector<Point>& points) : points_(points), order_(points.size()) {
        std::iota(order_.begin(), order_.end(), 0U);
        // A node is split only at 9 points or more, so a split leaves at least 4 on each side and
        // the nodes stay within this reserve: 20 points make 7 nodes, with room for 11.
        nodes_.reserve(4 * points.size() / LEAF_SIZE + 1);
        build(0, static_cast<std::uint32_t>(points.size()));
    }

    // The points in the tree's order, so that queries one after another touch the same leaves.
    const std::vector<std::uint32_t>& order() const { return order_; }

    // Up to k nearest points to point i but its piece's other end, nearest first, into `found`.
    void nearest(std::uint32_t i, std::uint32_t k, std::vector<Candidate>& found) const {
        found.clear();
        if (!nodes_.empty()) {
            search(0, i, k, found);
        }
    }

  private:
    std::uint32_t build(std::uint32_t begin, std::uint32_t end) {
        const auto id = static_cast<std::uint32_t>(nodes_.size());
        Node n{std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(),
               begin,
               end,
               0};
        for (std::uint32_t e = begin; e < end; ++e) {
            const Point& p = points_[order_[e]];
            n.min_x = std::min(n.min_x, p.x);
            n.max_x = std::max(n.max_x, p.x);
            n.min_y = std::min(n.min_y, p.y);
            n.max_y = std::max(n.max_y, p.y);
        }
        nodes_.push_back(n);
        if (end - begin <= LEAF_SIZE) {
            return id;
        }
        const bool along_x = n.max_x - n.min_x >= n.max_y - n.min_y;
        // Halving by count rather than by coordinate ends the recursion even when all the points
        // coincide.
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                         [this, along_x](std::uint32_t a, std::uint32_t b) {
                             return along_x ? points_[a].x < points_[b].x
                                            : points_[a].y < points_[b].y;
                         });
        build(begin, middle);
        const std::uint32_t right = build(middle, end);
        // Set through the index, since the local n is only a copy of what was pushed. The root is
        // node 0 and no one's child, which leaves 0 free to mark a leaf.
        nodes_[id].right = right;
        return id;
    }

    // A lower limit on the distance from c to the node's points, 0 when c is inside the box. For a
    // box of x 2 to 6 and y 0 to 4, the point (9, 8) gives dx 3 and dy 4.
    static double bound(const Node& n, Point c) {
        const double dx = c.x < n.min_x ? n.min_x - c.x : (c.x > n.max_x ? c.x - n.max_x : 0.0);
        const double dy = c.y < n.min_y ? n.min_y - c.y : (c.y > n.max_y ? c.y - n.max_y : 0.0);
        return length(dx, dy);
    }

    static bool before(const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.point < b.point);
    }

    void search(std::uint32_t node, std::uint32_t i, std::uint32_t k,
                std::vector<Candidate>& found) const {
        const Node& n = nodes_[node];
        const Point c = points_[i];
        if (n.right == 0) {
            for (std::uint32_t e = n.begin; e < n.end; ++e) {
                const std::uint32_t j = order_[e];
                // Passes over the point itself and its piece's other end: 6 and 7 both halve to 3.
                if (j / 2 == i / 2) {
                    continue;
                }
                const Candidate candidate{distance(c, points_[j].x, points_[j].y), j};
                if (found.size() == k && !before(candidate, found.back())) {
                    continue;
                }
                // The list stays sorted, so its last entry is the farthest. With k = 2 and
                // distances 3 and 5 held, a candidate at 4 pushes out the 5.
                if (found.size() == k) {
                    found.pop_back();
                }
                found.insert(std::upper_bound(found.begin(), found.end(), candidate, before),
                             candidate);
            }
            return;
        }
        std::uint32_t first = node + 1;
        std::uint32_t second = n.right;
        double first_bound = bound(nodes_[first], c);
        double second_bound = bound(nodes_[second], c);
        if (second_bound < first_bound) {
            std::swap(first, second);
            std::swap(first_bound, second_bound);
        }
        // Until k are found no box may be skipped. Afterwards a box exactly as far as the last
        // candidate is skipped too, so which of several equally distant points gets the last place
        // can depend on the tree.
        if (found.size() < k || first_bound < found.back().distance) {
            search(first, i, k, found);
        }
        // Tested only now, because the first child may have brought the last candidate nearer.
        if (found.size() < k || second_bound < found.back().distance) {
            search(second, i, k, found);
        }
    }

    const std::vector<Point>& points_;
    std::vector<std::uint32_t> order_;
    std::vector<Node> nodes_;
};

}  // namespace

NeighbourLists::NeighbourLists(const std::vector<Point>& ends, std::uint32_t k)
    : k_(k), lists_(ends.size() * k), counts_(ends.size(), 0) {
    const Tree tree(ends);
    std::vector<Candidate> found;
    found.reserve(k + 1);
    for (const std::uint32_t i : tree.order()) {
        tree.nearest(i, k, found);
        // The count is narrowed to 8 bits, so k must not exceed 255.
        counts_[i] = static_cast<std::uint8_t>(found.size());
        for (std::size_t f = 0; f < found.size(); ++f) {
            // Point i owns the k slots from i * k, of which only the first counts_[i] are filled.
            // The product is taken in size_t so that it does not wrap at 32 bits.
            lists_[std::size_t{i} * k + f] = found[f].point;
        }
    }
}

}  // namespace mirtak
