#include "job_readers/dxf_extents.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "job_readers/dxf_reader.h"

namespace mirtak {

namespace {

void widen(DxfExtents& box, bool& seen, double x_low, double x_high, double y_low, double y_high) {
    if (!seen) {
        box = {x_low, x_high, y_low, y_high};
        seen = true;
        return;
    }
    box.min_x = std::min(box.min_x, x_low);
    box.max_x = std::max(box.max_x, x_high);
    box.min_y = std::min(box.min_y, y_low);
    box.max_y = std::max(box.max_y, y_high);
}

// The preview turns an arc's degrees into radians with 3.14 for pi; its extents take the same
// turn, so that every end it draws lies inside them.
constexpr long double kPreviewPi = 3.14L;
constexpr long double kTurn = 2 * std::numbers::pi_v<long double>;
constexpr long double kQuarter = std::numbers::pi_v<long double> / 2;

// The box of a circle's arc swept counter-clockwise from `start_degrees` to `end_degrees`: its two
// ends and each quarter point (east, north, west, south) the sweep passes. Equal angles (a CIRCLE
// reads 0 and 0) sweep the whole circle.
void widen_by_arc(DxfExtents& box, bool& seen, const DxfEntity& e) {
    const long double cx = e.x1;
    const long double cy = e.y1;
    const long double r = e.radius;
    const long double t0 = e.start_angle * kPreviewPi / 180;
    long double sweep = std::fmod(e.end_angle * kPreviewPi / 180 - t0, kTurn);
    if (sweep < 0) {
        sweep += kTurn;
    }
    if (sweep == 0) {
        widen(box, seen, e.x1 - e.radius, e.x1 + e.radius, e.y1 - e.radius, e.y1 + e.radius);
        return;
    }
    const auto widen_by_point = [&](long double t) {
        const auto x = static_cast<double>(cx + r * std::cos(t));
        const auto y = static_cast<double>(cy + r * std::sin(t));
        widen(box, seen, x, x, y, y);
    };
    widen_by_point(t0);
    widen_by_point(t0 + sweep);
    // The first quarter point at or after the start, then every quarter up to the end.
    for (long double q = std::ceil(t0 / kQuarter) * kQuarter; q <= t0 + sweep; q += kQuarter) {
        const auto quarter = static_cast<long>(std::llround(q / kQuarter)) % 4;
        const long index = quarter < 0 ? quarter + 4 : quarter;
        const double x[] = {e.x1 + e.radius, e.x1, e.x1 - e.radius, e.x1};
        const double y[] = {e.y1, e.y1 + e.radius, e.y1, e.y1 - e.radius};
        widen(box, seen, x[index], x[index], y[index], y[index]);
    }
}

}  // namespace

DxfExtents dxf_extents(LineReader& lines) {
    DxfExtents box;
    bool seen = false;
    read_dxf(lines, dxf_extents_options(), [&](const DxfEntity& e) {
        if (e.kind == DxfEntityKind::line) {
            widen(box, seen, std::min(e.x1, e.x2), std::max(e.x1, e.x2), std::min(e.y1, e.y2),
                  std::max(e.y1, e.y2));
        } else {
            widen_by_arc(box, seen, e);
        }
    });
    return box;
}

DxfExtents dxf_extents(std::istream& in) {
    StreamSource source(in);
    LineReader lines(source);
    return dxf_extents(lines);
}

DxfExtents dxf_extents(const std::filesystem::path& path) {
    JobFileLines file(path);
    return dxf_extents(file.lines());
}

}  // namespace mirtak
