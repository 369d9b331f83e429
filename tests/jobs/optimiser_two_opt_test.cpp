#include "jobs/optimiser_two_opt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

#include "jobs/optimiser_order.h"

namespace mirtak {
namespace {

using Drawing = std::vector<Segment>;

constexpr double TOLERANCE = 1e-6;

double travel(const Drawing& d) {
    double total = 0;
    Point pen{0, 0};
    for (const Segment& s : d) {
        total += std::hypot(s.start_x - pen.x, s.start_y - pen.y);
        pen = {s.end_x, s.end_y};
    }
    return total;
}

Segment turned(const Segment& s) {
    return {s.end_x, s.end_y, s.start_x, s.start_y};
}

// The drawing's segments whatever their order and direction.
Drawing pieces(Drawing d) {
    for (Segment& s : d) {
        s = std::min(s, turned(s), [](const Segment& a, const Segment& b) {
            return std::tie(a.start_x, a.start_y, a.end_x, a.end_y) <
                   std::tie(b.start_x, b.start_y, b.end_x, b.end_y);
        });
    }
    std::sort(d.begin(), d.end(), [](const Segment& a, const Segment& b) {
        return std::tie(a.start_x, a.start_y, a.end_x, a.end_y) <
               std::tie(b.start_x, b.start_y, b.end_x, b.end_y);
    });
    return d;
}

// The shortest travel over every order and direction of the segments.
double optimum(const Drawing& d) {
    std::vector<std::size_t> order(d.size());
    std::iota(order.begin(), order.end(), 0);
    double best = INFINITY;
    do {
        for (unsigned turns = 0; turns < (1U << d.size()); ++turns) {
            Drawing path;
            for (std::size_t k = 0; k < d.size(); ++k) {
                const Segment& s = d[order[k]];
                path.push_back((turns >> k) & 1U ? turned(s) : s);
            }
            best = std::min(best, travel(path));
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

// The most a single reversal of a run (its segments in the opposite order, each turned) would
// shorten the travel.
double best_reversal_gain(const Drawing& d) {
    double best = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        for (std::size_t j = i; j < d.size(); ++j) {
            Drawing moved = d;
            std::reverse(moved.begin() + static_cast<std::ptrdiff_t>(i),
                         moved.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            for (std::size_t k = i; k <= j; ++k) {
                moved[k] = turned(moved[k]);
            }
            best = std::max(best, travel(d) - travel(moved));
        }
    }
    return best;
}

struct KnownCase {
    const char* name;
    Drawing greedy;    // the greedy order of the drawing
    Drawing expected;  // after the 2-opt pass: the optimum
};

void PrintTo(const KnownCase& c, std::ostream* out) {
    *out << c.name;
}

class TwoOptKnown : public testing::TestWithParam<KnownCase> {};

TEST_P(TwoOptKnown, TurnsTheGreedyOrderIntoTheOptimum) {
    const KnownCase& c = GetParam();
    Drawing greedy = c.greedy;
    order_segments(greedy);
    ASSERT_EQ(greedy, c.greedy) << "the greedy order of the fixture";
    Drawing improved = greedy;
    improve_by_two_opt(improved);
    EXPECT_EQ(improved, c.expected);
    EXPECT_NEAR(travel(improved), optimum(c.greedy), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Optimiser, TwoOptKnown,
    testing::Values(
        // The last segment turned: 9.07 to 6.41.
        KnownCase{"LastTurned",
                  {{-2, 0, 6, 6}, {5, 5, -2, -4}, {2, 0, 1, -4}},
                  {{-2, 0, 6, 6}, {5, 5, -2, -4}, {1, -4, 2, 0}}},
        // The greedy's last segment brought to the front, the first three reversed and turned:
        // 15.85 to 11.90.
        KnownCase{"LastBroughtFirst",
                  {{0, -2, -3, 4}, {-2, 4, -1, 6}, {-4, 3, 4, 5}, {-1, -2, 5, -3}},
                  {{5, -3, -1, -2}, {0, -2, -3, 4}, {-1, 6, -2, 4}, {-4, 3, 4, 5}}}),
    [](const testing::TestParamInfo<KnownCase>& param) { return std::string(param.param.name); });

// Small random drawings, ties and shared points common: the pass keeps every segment once,
// never lengthens the travel, comes no shorter than the optimum, and leaves no reversal of a run
// that would shorten it (up to 4 segments every end point is a neighbour of every other).
TEST(OptimiserTwoOpt, LeavesNoShorterReversalOnSmallDrawings) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<int> small(-4, 6);
    for (int round = 0; round < 1500; ++round) {
        Drawing d(static_cast<std::size_t>(count(rng)));
        for (Segment& s : d) {
            s = {double(small(rng)), double(small(rng)), double(small(rng)), double(small(rng))};
        }
        if (round % 3 == 0) {
            order_segments(d);
        }
        Drawing improved = d;
        improve_by_two_opt(improved);
        ASSERT_EQ(pieces(improved), pieces(d)) << "round " << round;
        ASSERT_LE(travel(improved), travel(d)) << "round " << round;
        ASSERT_GE(travel(improved), optimum(d) - TOLERANCE) << "round " << round;
        ASSERT_LE(best_reversal_gain(improved), TOLERANCE)
            << "round " << round << ": " << testing::PrintToString(d);
    }
}

// Larger drawings, where only near neighbours are looked at: strokes over a sheet, strokes on a
// grid sharing their nodes, copies of one segment and segments of no length.
TEST(OptimiserTwoOpt, KeepsEverySegmentAndShortensLargerDrawings) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> place(0, 200);
    std::uniform_real_distribution<double> stroke(-5, 5);
    std::uniform_int_distribution<int> node(0, 20);
    for (int kind = 0; kind < 4; ++kind) {
        Drawing d(3000);
        for (Segment& s : d) {
            const double x = kind == 1 ? node(rng) : place(rng);
            const double y = kind == 1 ? node(rng) : place(rng);
            switch (kind) {
                case 0:
                    s = {x, y, x + stroke(rng), y + stroke(rng)};
                    break;
                case 1:
                    s = {x, y, x + 1, y};
                    break;
                case 2:
                    s = {10, 20, 30, 40};
                    break;
                default:
                    s = {x, y, x, y};
                    break;
            }
        }
        order_segments(d);
        Drawing improved = d;
        improve_by_two_opt(improved);
        EXPECT_EQ(pieces(improved), pieces(d)) << "kind " << kind;
        EXPECT_LE(travel(improved), travel(d)) << "kind " << kind;
        if (kind == 0) {
            EXPECT_LT(travel(improved), 0.95 * travel(d));
        }
    }
}

}  // namespace
}  // namespace mirtak
