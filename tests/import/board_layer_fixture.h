#pragma once

// One Gerber layer imported with its coordinates kept, as the tests of boards write them: the
// written file's text, what the import named as not carried over, and what the Gerber job drew.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import/importer.h"
#include "import_fixture.h"
#include "support/temp_folder.h"

namespace mirtak {

// Chords within 0.01 mm, hundredths in the file and whole steps of the machine.
inline constexpr double kDrawn = 0.025;

// A point of a 4.6 file in millimetres.
inline std::string at(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "X%lldY%lld", std::llround(x * 1e6), std::llround(y * 1e6));
    return text;
}

inline std::string layer(const std::string& apertures, const std::string& body) {
    return "%FSLAX46Y46*%\n%MOMM*%\n" + apertures + "G01*\n" + body + "M02*\n";
}

inline std::string stroke(Point a, Point b) {
    return at(a.x, a.y) + "D02*\n" + at(b.x, b.y) + "D01*\n";
}

inline std::string flash(double x, double y) {
    return at(x, y) + "D03*\n";
}

using Notes = std::vector<std::pair<std::string, std::size_t>>;

// Where the layers' own 0,0 is put on the table: everything written must lie right of and above
// the table's.
inline constexpr Point kShift{10, 10};

// One layer imported with its coordinates kept, moved by kShift, the written file's text and what
// the Gerber job drew of it.
struct Imported {
    Notes notes;
    std::string text;
    ImportJobFixture job;

    // What the job drew against `geometry` on the layer's own page.
    void expect_drawn(const Samples& geometry, double tolerance = kDrawn) const {
        Samples placed;
        for (const Point& p : geometry) {
            placed.push_back({p.x + kShift.x, p.y + kShift.y});
        }
        job.expect_drawn(placed, tolerance);
    }
};

inline void import_layer(Imported& out, const std::string& gerber, ImportOptions options = {}) {
    TempFolder folder;
    options.origin_zero = false;
    options.offset = kShift;
    const ImportResult r =
        import_files({folder.write("layer.gbr", gerber)}, folder.path() / "out", options);
    out.notes = r.files[0].dropped.kinds();
    std::ifstream in(r.files[0].written);
    std::ostringstream text;
    text << in.rdbuf();
    out.text = text.str();
    out.job.run_gerber(r.files[0].written, false);
}

}  // namespace mirtak
