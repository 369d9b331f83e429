/*
 * Runs a Gerber or drawing file through the job code and judges the tool's path against a list of
 * expected points. A test calls run_gerber or run_plot first, then expect_drawn, which reads the
 * path that run left. Both sides are reduced to closely spaced points, so strokes and arcs are
 * compared alike, and SampleIndex answers the distance lookups in both directions.
 */
#pragma once

// The job machine of tests/jobs, with what its tool drew at Z 0 compared with geometry given as
// dense points along it: every drawn point near the geometry, every geometry point near the
// drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/geometry.h"
#include "job_readers/gerber_interpreter.h"
#include "jobs/drill_job.h"
#include "jobs/gerber_job.h"
#include "jobs/job_fixture.h"
#include "jobs/plot_job.h"

namespace mirtak {

using Samples = std::vector<Point>;

// Rounds the number of steps up, so the spacing is at most `step`: a length of 0.025 gives 3 steps
// and 4 points, both ends included. The minimum of 1 keeps the division by n valid for a segment
// of no length, which yields its point twice.
inline void sample_segment(Samples& s, Point a, Point b, double step = 0.01) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)));
    for (int k = 0; k <= n; ++k) {
        s.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
}

// Angles are in radians and a negative sweep runs clockwise. The spacing is measured along the
// arc: radius 1 over a quarter turn is 1.5708 long, so it gets 158 steps.
inline void sample_arc(Samples& s, Point c, double r, double a0, double sweep, double step = 0.01) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * r / step)));
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        s.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

// Samples by 0.1 mm cells: the distance to the nearest sample within one cell, or infinity.
class SampleIndex {
  public:
    explicit SampleIndex(const Samples& s) {
        for (const Point& p : s) {
            cells_[key(cell(p.x), cell(p.y))].push_back(p);
        }
    }
    double nearest(Point p) const {
        double best = std::numeric_limits<double>::infinity();
        // A sample up to 0.1 away lies in this cell or one of its eight neighbours, so results up
        // to 0.1 are exact. Beyond that a nearer sample may lie outside the block, and infinity
        // means the block is empty.
        for (long dx = -1; dx <= 1; ++dx) {
            for (long dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find(key(cell(p.x) + dx, cell(p.y) + dy));
                if (it == cells_.end()) {
                    continue;
                }
                for (const Point& q : it->second) {
                    best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
                }
            }
        }
        return best;
    }

  private:
    // floor, not truncation, keeps the cells equally wide across zero: -0.05 falls in cell -1,
    // while a plain cast would put it in cell 0 with 0.05.
    static long cell(double v) { return static_cast<long>(std::floor(v * 10)); }
    static long long key(long x, long y) {
        // The mask keeps a negative row's sign bits out of the column's half: column 2, row -1
        // gives 0x00000002ffffffff.
        return (static_cast<long long>(x) << 32) ^ (y & 0xffffffff);
    }
    std::unordered_map<long long, std::vector<Point>> cells_;
};

// The aperture grid of a test: what get_app shows is not looked at here.
class UnseenGrid : public ApertureGrid {
  public:
    void set_cell(int, int, const std::string&) override {}
};

struct ImportJobFixture : JobFixture {
    ImportJobFixture() {
        // The box is read when the interpreter asks, so a test can change it after construction.
        gbr.drill_thousandths = [this] { return machine.form.CheckBox17.checked(); };
    }

    void run_gerber(const std::filesystem::path& file, bool drill) {
        machine.form.Edit15.set_text(file.string());
        gbr.get_app(file, grid);
        drill ? enter_drill_run(gbr) : enter_gerber_run(gbr);
        risunok_gbr(machine, gbr, [this] { holes.push_back(tool()); });
        leave_run_mode(gbr);
    }

    void run_plot(const std::filesystem::path& file) {
        use_dxf(file);
        risunok(machine);
    }

    // The points of the path at Z 0, and the chords between consecutive ones, sampled.
    Samples drawn() const {
        Samples s;
        for (std::size_t k = 0; k < path.size(); ++k) {
            if (path[k].z != 0) {
                continue;
            }
            const Point p{path[k].x, path[k].y};
            // A chord counts when both its ends are at Z 0. Heights 1, 0, 0, 1, 0 give a lone
            // point, a sampled chord, and another lone point, so a single touch still counts as
            // drawn.
            if (k > 0 && path[k - 1].z == 0) {
                sample_segment(s, {path[k - 1].x, path[k - 1].y}, p);
            } else {
                s.push_back(p);
            }
        }
        return s;
    }

    // Keep the tolerance at 0.1 or less, the reach within which SampleIndex is exact. An empty
    // geometry fails, since every drawn point is then infinitely far from it.
    void expect_drawn(const Samples& geometry, double tolerance) const {
        const Samples d = drawn();
        // With nothing drawn and no geometry both maxima would stay 0 and pass. This ends the
        // method, not the calling test.
        ASSERT_FALSE(d.empty());
        const SampleIndex on_geometry(geometry);
        const SampleIndex on_drawing(d);
        double worst_drawn = 0;
        for (const Point& p : d) {
            worst_drawn = std::max(worst_drawn, on_geometry.nearest(p));
        }
        double worst_missed = 0;
        for (const Point& p : geometry) {
            worst_missed = std::max(worst_missed, on_drawing.nearest(p));
        }
        EXPECT_LE(worst_drawn, tolerance) << "the tool drew off the geometry";
        EXPECT_LE(worst_missed, tolerance) << "part of the geometry was not drawn";
    }

    GerberInterpreter gbr;
    UnseenGrid grid;
    // Tool positions from the callback in run_gerber; a second run appends to them.
    std::vector<ToolPoint> holes;
};

}  // namespace mirtak
