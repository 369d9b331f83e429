#include "jobs/gerber_machine_sink.h"

#include <cmath>
#include <string>

#include "common/platform_error.h"
#include "core/edit_number.h"
#include "core/message.h"
#include "core/moves.h"
#include "core/step_generator.h"

namespace mirtak {

namespace {

constexpr double kDrawHeight = 0;
// The job's own approximations of pi and of 2 pi; the circle and ring points depend on them.
constexpr long double kCirclePi = 3.1415926L;
constexpr long double kRingTwoPi = 6.2831852L;
constexpr std::string_view kApertureChange = "Смена апертуры";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double marker_diameter(const Edit& d_mark) {
    const std::string& t = d_mark.text();
    if (t.size() != 2 || !is_digit(t[0]) || !is_digit(t[1])) {
        throw ConversionError(edit_message(d_mark, quoted_text(t) + " — недопустимое целое число"));
    }
    return ((t[0] - '0') * 10 + (t[1] - '0')) / 10.0;
}

void GerberMachineSink::select_aperture(GerberInterpreter& gbr, int n) {
    // The operator changes the marker or pen while the box is open; the tool stays where it is.
    if (n != gbr.gbr_aperture && m_.form.CheckBox15.checked()) {
        show_message(m_, kApertureChange);
    }
}

void GerberMachineSink::stroke(GerberInterpreter& gbr) {
    down_up(m_, kDrawHeight, m_.state.z_work_speed);
    move_to_xy(m_, gbr.gbr_x, gbr.gbr_y, m_.state.work_speed);
}

void GerberMachineSink::circle(GerberInterpreter& gbr) {
    const long double x0 = gbr.gbr_x;
    const long double y0 = gbr.gbr_y;
    const long double i = gbr.gbr_i;
    const auto point = [&gbr, x0, y0, i](int k) {
        const long double a = k * kCirclePi * 2 / 360;
        gbr.gbr_x = static_cast<double>(x0 - i + i * std::cos(a));
        gbr.gbr_y = static_cast<double>(y0 + i * std::sin(a));
    };
    down_up(m_, kDrawHeight, m_.state.z_work_speed);
    // After STOP the remaining points would make no step: the loop ends at once, and the current
    // point is the circle's last one, as if they had been passed.
    for (int k = 0; k <= 360; ++k) {
        point(k);
        if (stop_requested(m_)) {
            point(360);
            return;
        }
        move_to_xy(m_, gbr.gbr_x, gbr.gbr_y, m_.state.work_speed);
    }
}

void GerberMachineSink::move(GerberInterpreter& gbr) {
    down_up(m_, m_.state.travel_height, m_.state.z_rapid_speed);
    move_to_xy(m_, gbr.gbr_x, gbr.gbr_y, m_.state.rapid_speed);
}

void GerberMachineSink::flash(GerberInterpreter& gbr, const ApertureEntry& aperture) {
    // The ring is drawn with the marker's edge on the pad's edge; the whole marker diameter is
    // taken off the radius.
    const double r = aperture.diameter() / 2 - marker_diameter(m_.form.d_mark);
    const long double x0 = gbr.gbr_x;
    const long double y0 = gbr.gbr_y;
    const MachineState& s = m_.state;
    down_up(m_, s.travel_height, s.z_rapid_speed);
    move_to_xy(m_, static_cast<double>(x0 + r), static_cast<double>(y0), s.rapid_speed);
    const auto point = [&gbr, x0, y0, r](int k) {
        const long double a = k * kRingTwoPi / 360;
        gbr.gbr_x = static_cast<double>(x0 + r * std::cos(a));
        gbr.gbr_y = static_cast<double>(y0 + r * std::sin(a));
    };
    down_up(m_, kDrawHeight, s.z_work_speed);
    for (int k = 1; k <= 360; ++k) {
        point(k);
        if (stop_requested(m_)) {
            point(360);
            return;
        }
        if (gbr.gbr_x != s.pos_x || gbr.gbr_y != s.pos_y) {
            move_to_xy(m_, gbr.gbr_x, gbr.gbr_y, s.work_speed);
        }
    }
}

void GerberMachineSink::hole(GerberInterpreter& gbr) {
    const MachineState& s = m_.state;
    move_to_xy(m_, gbr.gbr_x, gbr.gbr_y, s.rapid_speed);
    down_up(m_, kDrawHeight, s.z_rapid_speed);
    down_up(m_, -s.drill_depth, s.z_work_speed);
    if (mark_hole_) {
        mark_hole_();
    }
    down_up(m_, s.travel_height, s.z_rapid_speed);
}

}  // namespace mirtak
