#include "jobs/gcode_machine_sink.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/machine_state.h"
#include "core/moves.h"
#include "core/path_move.h"
#include "core/step_generator.h"

namespace mirtak {

namespace {

constexpr double kSecondsPerMinute = 60;

// The tool's speed along a line from `from` to `to` for a feed of `feed` mm/min, in mm/s: no
// faster than lets the plane's part of the motion keep within the rapid speed in X and Y, and
// Z's part within the rapid speed of Z.
double capped_speed(const MachineState& s, const GcodePoint& from, const GcodePoint& to,
                    double feed) {
    const double plane = std::hypot(to.x - from.x, to.y - from.y);
    const double rise = std::fabs(to.z - from.z);
    const double length = std::hypot(plane, rise);
    double speed = feed / kSecondsPerMinute;
    if (plane > 0) {
        speed = std::min(speed, s.rapid_speed * length / plane);
    }
    if (rise > 0) {
        speed = std::min(speed, s.z_rapid_speed * length / rise);
    }
    return speed;
}

GcodePoint position(const MachineState& s) {
    return {s.pos_x, s.pos_y, s.pos_z};
}

}  // namespace

bool GcodeMachineSink::going_on_at(std::size_t line) {
    if (stop_requested(m_)) {
        return false;
    }
    m_.state.job_line = line;
    return true;
}

void GcodeMachineSink::rapid_to(const GcodePoint& to) {
    const MachineState& s = m_.state;
    // Judged from where the tool stands, which a jog during a pause may have changed.
    if (to.z > s.pos_z) {
        move_along(m_, s.pos_x, s.pos_y, to.z, s.z_rapid_speed);
    }
    move_along(m_, to.x, to.y, s.pos_z, s.rapid_speed);
    if (to.z < s.pos_z) {
        move_along(m_, to.x, to.y, to.z, s.z_rapid_speed);
    }
}

void GcodeMachineSink::feed_to(const GcodePoint& to, double feed) {
    move_along(m_, to.x, to.y, to.z, capped_speed(m_.state, position(m_.state), to, feed));
}

void GcodeMachineSink::rapid(const GcodeRapid& move) {
    if (going_on_at(move.line)) {
        rapid_to(move.to);
    }
}

void GcodeMachineSink::feed(const GcodeFeed& move) {
    if (going_on_at(move.line)) {
        feed_to(move.to, move.feed);
    }
}

void GcodeMachineSink::arc(const GcodeArc& move) {
    if (!going_on_at(move.line)) {
        return;
    }
    flatten_arc(
        move,
        [this, &move](const GcodePoint& p) {
            if (!stop_requested(m_)) {
                feed_to(p, move.feed);
            }
        },
        chord_error_);
}

void GcodeMachineSink::dwell(const GcodeDwell& dwell) {
    if (going_on_at(dwell.line)) {
        const auto ticks = static_cast<std::int64_t>(
            std::nearbyint(static_cast<long double>(dwell.seconds) * m_.host.frequency()));
        m_.executor->dwell(m_, ticks);
    }
}

void GcodeMachineSink::pause(const GcodePause& pause) {
    if (going_on_at(pause.line)) {
        go_stop(m_, pause.message.empty() ? "Продолжить ?" : pause.message);
    }
}

void GcodeMachineSink::tool_change(const GcodeToolChange& change) {
    if (!going_on_at(change.line)) {
        return;
    }
    std::string question = "Смените инструмент: T" + std::to_string(change.tool);
    if (!change.comment.empty()) {
        question += " (" + change.comment + ")";
    }
    // The operator's hands are at the tool: it stands still while they are, and turns again
    // only once they have said "ДА".
    const bool turning = m_.state.spindle_bits != 0;
    if (turning) {
        set_spindle(false);
    }
    if (go_stop(m_, question) && turning) {
        set_spindle(true);
    }
}

void GcodeMachineSink::spindle(const GcodeSpindle& change) {
    if (going_on_at(change.line)) {
        set_spindle(change.state != GcodeSpindleState::off);
    }
}

void GcodeMachineSink::go_home(const GcodeHome& home) {
    if (going_on_at(home.line)) {
        rapid_to(home.to);
    }
}

void GcodeMachineSink::program_end(const GcodeEnd& end) {
    if (going_on_at(end.line)) {
        set_spindle(false);
    }
}

void GcodeMachineSink::set_spindle(bool on) {
    MachineState& s = m_.state;
    if (!on) {
        if (s.spindle_bits != 0) {
            spindle_off(m_);
        }
        return;
    }
    s.spindle_bits = spindle_bit;
    // Between steps the phase pattern stays on bits 0..3 without a latch pulse, and the Step/Dir
    // lines are all low: only the spindle line changes.
    m_.executor->write_output(
        m_, (wiring(m_) == Wiring::step_dir ? 0 : s.last_output) + s.spindle_bits);
}

}  // namespace mirtak
