/*
 * Feeds short entity fragments to dxf_extents, as a stream and as a file on disk, and compares the
 * bounding box that comes back.
 */
#include "formats/dxf_extents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// The first end (5, 7) is the larger in both axes, so the box is right only if the ends are
// compared, not taken in order.
const char* const kLine = "LINE\n  5\n 10\n5\n 20\n7\n 11\n-3\n 21\n2\n  0\n";
const char* const kCircle = "CIRCLE\n  5\n 10\n10\n 20\n0\n 40\n1\n  0\n";
const char* const kArc = "ARC\n  5\n 10\n0\n 20\n0\n  40\n20\n 50\n0\n 51\n10\n  0\n";
const char* const kPoint = "POINT\n  5\n 10\n100\n 20\n100\n  0\n";

void expect_box(const std::string& text, DxfExtents expected) {
    std::istringstream in(text);
    const DxfExtents box = dxf_extents(in);
    EXPECT_EQ(box.min_x, expected.min_x) << text;
    EXPECT_EQ(box.max_x, expected.max_x) << text;
    EXPECT_EQ(box.min_y, expected.min_y) << text;
    EXPECT_EQ(box.max_y, expected.max_y) << text;
}

TEST(DxfExtents, BoxOfLinesCirclesAndArcs) {
    expect_box(kLine, {-3, 5, 2, 7});
    // The circle round (10, 0) of radius 1 spans x 9..11 and y -1..1, so it moves only max_x and
    // min_y.
    expect_box(std::string(kLine) + kCircle, {-3, 11, -1, 7});
    expect_box(std::string(kCircle) + kLine, {-3, 11, -1, 7});
    expect_box(kArc, {-20, 20, -20, 20});  // the whole square, whatever the sweep
    expect_box(std::string(kPoint) + kPoint, {0, 0, 0, 0});
    // The zeros of an empty result must not join the box: min_y stays 2, not 0.
    expect_box(std::string(kPoint) + kLine, {-3, 5, 2, 7});
    expect_box("", {0, 0, 0, 0});
}

TEST(DxfExtents, ReadsTheNamedFile) {
    const TempFolder dir;
    const auto path = dir.write("extents.dxf", std::string(kLine) + kCircle);
    const DxfExtents box = dxf_extents(path);
    // With the file gone, the same path must now throw, as must a folder.
    std::filesystem::remove(path);
    EXPECT_EQ(box.max_x, 11);
    EXPECT_EQ(box.min_y, -1);
    EXPECT_THROW(dxf_extents(path), FileError);
    EXPECT_THROW(dxf_extents(dir.path()), FileError);
}

}  // namespace
}  // namespace mirtak
