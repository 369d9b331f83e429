// The clear objects' index finds exactly the boxes a plain search of them all finds, in order,
// whatever their sizes: points, pads, tracks across many cells, a plane over everything.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "import/clear_index.h"

namespace mirtak {
namespace {

Bounds box(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y1};
}

std::vector<std::uint32_t> every_meeting(const std::vector<Bounds>& boxes, const Bounds& b,
                                         std::uint32_t first) {
    std::vector<std::uint32_t> found;
    for (std::uint32_t i = first; i < boxes.size(); ++i) {
        const Bounds& c = boxes[i];
        if (c.min_x <= b.max_x && b.min_x <= c.max_x && c.min_y <= b.max_y && b.min_y <= c.max_y) {
            found.push_back(i);
        }
    }
    return found;
}

TEST(ClearIndex, FindsWhatASearchOfEveryBoxFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-50, 150);
    std::uniform_real_distribution<double> size(0, 3);
    std::vector<Bounds> boxes;
    for (int k = 0; k < 3000; ++k) {
        const double x = place(random);
        const double y = place(random);
        switch (k % 10) {
            case 0:
                boxes.push_back(box(x, y, x, y));  // a point
                break;
            case 1:
                boxes.push_back(box(x, y, x + 60, y + size(random)));  // a long track
                break;
            default:
                boxes.push_back(box(x, y, x + size(random), y + size(random)));
                break;
        }
    }
    boxes.push_back(box(-60, -60, 160, 160));  // a plane over everything
    const ClearIndex index(boxes);
    std::vector<std::uint32_t> found;
    for (int q = 0; q < 2000; ++q) {
        const double x = place(random) * 1.2;
        const double y = place(random) * 1.2;
        const double w = q % 50 == 0 ? 300 : size(random) * 2;
        const Bounds query = box(x, y, x + w, y + size(random));
        const auto first = static_cast<std::uint32_t>(random() % boxes.size());
        index.meeting(query, first, found);
        ASSERT_EQ(found, every_meeting(boxes, query, first)) << q;
    }
    // Touching counts; no boxes, nothing found.
    index.meeting(box(-70, -70, -60, -60), 0, found);
    EXPECT_EQ(found, std::vector<std::uint32_t>{3000});
    const std::vector<Bounds> none;
    ClearIndex(none).meeting(box(0, 0, 1, 1), 0, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace mirtak
