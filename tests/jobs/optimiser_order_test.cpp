#include "jobs/optimiser_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "jobs/optimiser_reference.h"

namespace mirtak {
namespace {

using Drawing = std::vector<Segment>;

}  // namespace

void PrintTo(const Segment& s, std::ostream* out) {
    *out << "(" << s.start_x << "," << s.start_y << ")-(" << s.end_x << "," << s.end_y << ")";
}

namespace {

struct OrderCase {
    const char* name;
    Drawing input;
    Drawing expected;
};

// Both orderings on the same drawing, each checked against the expected result.
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class OrderCases : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderCases, BothOrderingsGiveTheExpectedSequence) {
    Drawing reference = GetParam().input;
    order_segments_reference(reference);
    EXPECT_EQ(reference, GetParam().expected) << "reference";
    Drawing fast = GetParam().input;
    order_segments(fast);
    EXPECT_EQ(fast, GetParam().expected) << "fast";
}

INSTANTIATE_TEST_SUITE_P(
    Optimiser, OrderCases,
    testing::Values(
        OrderCase{"Empty", {}, {}},
        // A lone segment is not even turned towards the origin.
        OrderCase{"OneSegmentUntouched", {{5, 0, 1, 0}}, {{5, 0, 1, 0}}},
        OrderCase{"ThreeSegmentsLastTurned",
                  {{10, 0, 20, 0}, {0, 0, 5, 0}, {25, 0, 20, 0}},
                  {{0, 0, 5, 0}, {10, 0, 20, 0}, {20, 0, 25, 0}}},
        // (3,4) and (4,3) are both 5 from the origin: the earlier place wins.
        OrderCase{"EqualDistanceEarlierPlaceWins",
                  {{4, 3, 9, 9}, {3, 4, 9, 8}, {20, 20, 21, 21}},
                  {{4, 3, 9, 9}, {9, 8, 3, 4}, {20, 20, 21, 21}}},
        // Place p itself wins a tie against a later place; the last segment keeps the
        // orientation of the last pass, not of the final current point (0, 6).
        OrderCase{
            "CurrentPlaceWinsTie", {{0, 5, 0, 6}, {5, 0, 6, 0}}, {{0, 5, 0, 6}, {5, 0, 6, 0}}},
        // Start and end equally far from the current point: not turned round.
        OrderCase{
            "EqualEndsNotTurned", {{0, 0, 1, 0}, {-2, 7, 4, 7}}, {{0, 0, 1, 0}, {-2, 7, 4, 7}}},
        // The first segment is turned in pass 0 although not chosen; in pass 1 the current point
        // (1, 0) is equally far from both its ends, so it stays turned to the end.
        OrderCase{"TurnPersistsThroughTies",
                  {{2, 5, 0, 5}, {0, 0, 1, 0}, {1, 0, 1, 1}},
                  {{0, 0, 1, 0}, {1, 0, 1, 1}, {0, 5, 2, 5}}},
        // Duplicates and a zero-length segment.
        OrderCase{"DuplicatesAndPoints",
                  {{1, 1, 2, 2}, {2, 2, 1, 1}, {3, 3, 3, 3}, {1, 1, 2, 2}},
                  {{1, 1, 2, 2}, {2, 2, 1, 1}, {1, 1, 2, 2}, {3, 3, 3, 3}}}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

// Random drawings of the kinds that make exact ties common: small integer and half-integer grids,
// duplicated and reversed segments, zero-length segments, segments symmetric about a point, and
// DXF-like values with four fraction digits.
Drawing random_drawing(std::mt19937& rng, int kind) {
    std::uniform_int_distribution<int> count(0, 80);
    const int n = count(rng);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> fixed4(-2000000, 2000000);
    std::uniform_int_distribution<int> coin(0, 5);
    Drawing d;
    for (int i = 0; i < n; ++i) {
        Segment s{};
        switch (kind) {
            case 0:
                s = {double(small(rng)), double(small(rng)), double(small(rng)),
                     double(small(rng))};
                break;
            case 1:
                s = {small(rng) * 0.5, small(rng) * 0.5, small(rng) * 0.5, small(rng) * 0.5};
                break;
            case 2: {
                // Symmetric about a grid point, so grid current points often sit on a bisector.
                const double cx = small(rng), cy = small(rng), hx = small(rng), hy = small(rng);
                s = {cx - hx, cy - hy, cx + hx, cy + hy};
                break;
            }
            default:
                s = {fixed4(rng) / 10000.0, fixed4(rng) / 10000.0, fixed4(rng) / 10000.0,
                     fixed4(rng) / 10000.0};
                break;
        }
        const int extra = coin(rng);
        if (extra == 0 && !d.empty()) {
            s = d[std::uniform_int_distribution<std::size_t>(0, d.size() - 1)(rng)];
        } else if (extra == 1 && !d.empty()) {
            const Segment o = d[std::uniform_int_distribution<std::size_t>(0, d.size() - 1)(rng)];
            s = {o.end_x, o.end_y, o.start_x, o.start_y};
        } else if (extra == 2) {
            s.end_x = s.start_x;
            s.end_y = s.start_y;
        }
        d.push_back(s);
    }
    return d;
}

TEST(OptimiserOrder, MatchesTheReferenceOnRandomDrawingsWithTies) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 4000; ++round) {
        const int kind = round % 4;
        const Drawing input = random_drawing(rng, kind);
        Drawing reference = input;
        order_segments_reference(reference);
        Drawing fast = input;
        order_segments(fast);
        ASSERT_EQ(fast, reference) << "round " << round << ", kind " << kind;
    }
}

// Hundreds of segments between a handful of points, so every point holds a deep heap of
// segments whose places the ordering keeps exchanging: copies, reversed copies, segments of no
// length and spokes from one of the points.
TEST(OptimiserOrder, MatchesTheReferenceWhereManySegmentsShareFewPoints) {
    std::mt19937 rng(31);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int> points(1, 6);
        std::vector<Point> corner(static_cast<std::size_t>(points(rng)));
        std::uniform_int_distribution<int> small(-2, 2);
        for (Point& p : corner) {
            p = {double(small(rng)), double(small(rng))};
        }
        std::uniform_int_distribution<std::size_t> pick(0, corner.size() - 1);
        std::uniform_int_distribution<int> count(0, 400);
        Drawing input(static_cast<std::size_t>(count(rng)));
        for (Segment& s : input) {
            const Point a = corner[pick(rng)], b = corner[pick(rng)];
            s = {a.x, a.y, b.x, b.y};
        }
        Drawing reference = input;
        order_segments_reference(reference);
        Drawing fast = input;
        order_segments(fast);
        ASSERT_EQ(fast, reference) << "round " << round;
    }
}

TEST(OptimiserOrder, MatchesTheReferenceOnALargeGrid) {
    // Many segments on a 20 x 20 grid: long runs of exactly equal distances.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(0, 20);
    std::uniform_int_distribution<int> step(-1, 1);
    Drawing input;
    for (int i = 0; i < 3000; ++i) {
        const int x = grid(rng), y = grid(rng);
        input.push_back({double(x), double(y), double(x + step(rng)), double(y + step(rng))});
    }
    Drawing reference = input;
    order_segments_reference(reference);
    Drawing fast = input;
    order_segments(fast);
    EXPECT_EQ(fast, reference);
}

// -0 and 0 are one position, wherever each stands: the end points are gathered by position
// through their bits, which differ.
TEST(OptimiserOrder, MatchesTheReferenceWhereZeroesHaveBothSigns) {
    std::mt19937 rng(5);
    const double values[] = {-0.0, 0.0, 1.0, -1.0};
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> count(0, 40);
    for (int round = 0; round < 500; ++round) {
        Drawing input(static_cast<std::size_t>(count(rng)));
        for (Segment& s : input) {
            s = {values[pick(rng)], values[pick(rng)], values[pick(rng)], values[pick(rng)]};
        }
        Drawing reference = input;
        order_segments_reference(reference);
        Drawing fast = input;
        order_segments(fast);
        // Bit for bit: the file writes -0 as "-0". An empty drawing's data may be no pointer.
        ASSERT_TRUE(fast.empty() ||
                    std::memcmp(fast.data(), reference.data(), fast.size() * sizeof(Segment)) == 0)
            << "round " << round;
        ASSERT_EQ(fast, reference) << "round " << round;
    }
}

}  // namespace
}  // namespace mirtak
