/*
 * Checks the bounding box computed from drawing text, first with whole numbers compared exactly,
 * then with arcs whose ends need sines and cosines, and last through a file on disk. The expected
 * boxes are written as min x, max x, min y, max y.
 */
#include "job_readers/dxf_extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// Runs from (5, 7) to (-3, 2), so both coordinates fall and the box must sort them into -3 to 5
// and 2 to 7.
const char* const kLine = "LINE\n  5\n 10\n5\n 20\n7\n 11\n-3\n 21\n2\n  0\n";
const char* const kCircle = "CIRCLE\n  5\n 10\n10\n 20\n0\n 40\n1\n  0\n";
// The radius code has two blanks before it where the other codes have one, so this arc also covers
// mixed spelling.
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

// Points add nothing: two of them at (100, 100) leave the zero box of an empty file. That zero box
// is no starting value either, since a point followed by the line gives min y 2, not 0.
TEST(DxfExtents, BoxOfLinesCirclesAndArcs) {
    expect_box(kLine, {-3, 5, 2, 7});
    expect_box(std::string(kLine) + kCircle, {-3, 11, -1, 7});
    expect_box(std::string(kCircle) + kLine, {-3, 11, -1, 7});
    expect_box(std::string(kPoint) + kPoint, {0, 0, 0, 0});
    expect_box(std::string(kPoint) + kLine, {-3, 5, 2, 7});
    expect_box("", {0, 0, 0, 0});
}

// std::to_string writes six decimals, enough for the angles used below.
std::string arc(double r, double a0, double a1) {
    return "ARC\n  5\n 10\n0\n 20\n0\n 40\n" + std::to_string(r) + "\n 50\n" + std::to_string(a0) +
           "\n 51\n" + std::to_string(a1) + "\n  0\n";
}

// An arc counts as what it sweeps counter-clockwise: its ends and the quarter points it passes,
// with its degrees turned into radians by 3.14 as the preview draws them; equal angles sweep the
// whole circle, as a CIRCLE does.
TEST(DxfExtents, AnArcCountsAsItsSweep) {
    // With 3.14 a quarter turn is 1.57 radians, so an arc of radius 10 ending at 90 degrees has
    // min x of about 0.008, not 0. For the sweep from 100 to 80 the same shortfall puts the 100
    // degree end slightly higher, 9.850 against 9.847, so that end sets max y.
    const auto c = [](double r, double degrees) { return r * std::cos(degrees * 3.14 / 180); };
    const auto s = [](double r, double degrees) { return r * std::sin(degrees * 3.14 / 180); };
    const struct {
        std::string text;
        DxfExtents box;
    } cases[] = {
        {kArc, {c(20, 10), 20, 0, s(20, 10)}},
        {arc(10, 0, 90), {c(10, 90), 10, 0, s(10, 90)}},
        {arc(10, 45, 135), {c(10, 135), c(10, 45), s(10, 45), 10}},   // through the north point
        {arc(10, 350, 10), {c(10, 350), 10, s(10, 350), s(10, 10)}},  // through the east point
        {arc(10, 100, 80), {-10, 10, -10, s(10, 100)}},               // the long way round
        {arc(10, 30, 30), {-10, 10, -10, 10}},
        {arc(10, 0, 360), {-10, 10, -10, 10}},
        {arc(1474, 80, 80.19), {c(1474, 80.19), c(1474, 80), s(1474, 80), s(1474, 80.19)}},
    };
    for (const auto& k : cases) {
        std::istringstream in(k.text);
        const DxfExtents box = dxf_extents(in);
        // A small tolerance, as the last digits of a sine or cosine may depend on how the angle
        // was computed.
        EXPECT_NEAR(box.min_x, k.box.min_x, 1e-9) << k.text;
        EXPECT_NEAR(box.max_x, k.box.max_x, 1e-9) << k.text;
        EXPECT_NEAR(box.min_y, k.box.min_y, 1e-9) << k.text;
        EXPECT_NEAR(box.max_y, k.box.max_y, 1e-9) << k.text;
    }
}

TEST(DxfExtents, ReadsTheNamedFile) {
    const TempFolder dir;
    const auto path = dir.write("extents.dxf", std::string(kLine) + kCircle);
    const DxfExtents box = dxf_extents(path);
    std::filesystem::remove(path);
    EXPECT_EQ(box.max_x, 11);
    EXPECT_EQ(box.min_y, -1);
    // The path that was just read now throws, so a missing file is an error here, and so is a
    // folder.
    EXPECT_THROW(dxf_extents(path), FileError);
    EXPECT_THROW(dxf_extents(dir.path()), FileError);
}

}  // namespace
}  // namespace mirtak
