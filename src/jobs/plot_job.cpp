#include "jobs/plot_job.h"

#include <cmath>

#include "core/config.h"
#include "core/moves.h"
#include "core/step_generator.h"
#include "job_readers/dxf_reader.h"
#include "jobs/job_file.h"
#include "jobs/job_rounding.h"

namespace mirtak {

namespace {

// The plotting job's own approximation of pi; the chord points depend on it.
constexpr long double kPi = 3.14159L;
// How far, per axis, the pen may stand from an entity's start and still draw on without lifting.
constexpr double kApproachTolerance = 0.01;
constexpr double kDrawHeight = 0;

long double radians(long double degrees) {
    return degrees * kPi / 180;
}

double chord_x(double cx, double r, long double degrees) {
    return static_cast<double>(cx + r * std::cos(radians(degrees)));
}
double chord_y(double cy, double r, long double degrees) {
    return static_cast<double>(cy + r * std::sin(radians(degrees)));
}

// Lifts and travels to (x, y) unless the pen already stands within the tolerance of it.
void approach(Machine& m, double x, double y) {
    const MachineState& s = m.state;
    if (std::fabs(s.pos_x - x) > kApproachTolerance ||
        std::fabs(s.pos_y - y) > kApproachTolerance) {
        down_up(m, s.travel_height, s.z_rapid_speed);
        move_to_xy(m, x, y, s.rapid_speed);
    }
}

void plot_line(Machine& m, const DxfEntity& e, int digits) {
    const double x1 = round_to_digits(e.x1, digits);
    const double y1 = round_to_digits(e.y1, digits);
    const double x2 = round_to_digits(e.x2, digits);
    const double y2 = round_to_digits(e.y2, digits);
    approach(m, x1, y1);
    const MachineState& s = m.state;
    if (s.pos_x != x2 || s.pos_y != y2) {
        down_up(m, kDrawHeight, s.z_work_speed);
        move_to_xy(m, x2, y2, s.work_speed);
    }
}

void plot_circle(Machine& m, const DxfEntity& e, int digits) {
    const double cx = round_to_digits(e.x1, digits);
    const double cy = round_to_digits(e.y1, digits);
    const double r = round_to_digits(e.radius, digits);
    approach(m, cx + r, cy);
    down_up(m, kDrawHeight, m.state.z_work_speed);
    // After STOP the remaining chords would make no step: the loop ends at once.
    for (int i = 0; i <= 360 && !stop_requested(m); ++i) {
        move_to_xy(m, chord_x(cx, r, i), chord_y(cy, r, i), m.state.work_speed);
    }
}

void plot_arc(Machine& m, const DxfEntity& e, int digits) {
    const double cx = round_to_digits(e.x1, digits);
    const double cy = round_to_digits(e.y1, digits);
    const double r = round_to_digits(e.radius, digits);
    const double a0 = round_to_digits(e.start_angle, digits);
    double a1 = round_to_digits(e.end_angle, digits);
    approach(m, chord_x(cx, r, a0), chord_y(cy, r, a0));
    down_up(m, kDrawHeight, m.state.z_work_speed);
    // An arc always runs counter-clockwise: an end below the start lies one turn further on.
    const auto first = static_cast<long long>(std::nearbyint(a0));
    if (a0 > a1) {
        a1 += 360;
    }
    const auto last = static_cast<long long>(std::nearbyint(a1));
    // A drawing's arc spans at most one turn; only an angle far out of range leads the loop on,
    // over as many turns as it says. After STOP the remaining chords would make no step, so the
    // loop ends at once; and beyond the first turn a chord too short for a step (radius 0) pumps
    // the event loop itself, so that STOP is seen at all.
    const MachineState& s = m.state;
    for (long long i = first; i <= last && !stop_requested(m); ++i) {
        const double x = s.pos_x;
        const double y = s.pos_y;
        const auto degrees = static_cast<long double>(i);
        move_to_xy(m, chord_x(cx, r, degrees), chord_y(cy, r, degrees), s.work_speed);
        if (i - first >= 360 && s.pos_x == x && s.pos_y == y) {
            m.host.pump();
        }
    }
}

}  // namespace

void risunok(Machine& m) {
    get_rejim(m);
    const Edit& file = m.form.name_files;
    const auto plot = [&m](const DxfEntity& e) {
        m.state.job_line = e.line;
        const int digits = rounding_digits(m);
        switch (e.kind) {
            case DxfEntityKind::line:
                plot_line(m, e, digits);
                break;
            case DxfEntityKind::circle:
                plot_circle(m, e, digits);
                break;
            case DxfEntityKind::arc:
                plot_arc(m, e, digits);
                break;
            case DxfEntityKind::point:
                break;
        }
    };
    if (read_dxf_file(path_in(file), dxf_plotting_options(), plot,
                      [&m] { return stop_requested(m); }) == ReadStatus::missing_file) {
        report_missing_file(m, file);
    }
}

}  // namespace mirtak
