/*
 * Follows a simulated machine by comparing its state after each port access with the state kept
 * from the access before. Differences in motor position become steps, and these feed the extent in
 * mm, the lifts and plunges, the drawn path and the straight-line lengths. Positions in mm are
 * counted from an anchor for each axis, which is moved when the gearing changes so that earlier
 * motion keeps its scale. The path is gathered as runs within stretches and the lengths as one
 * open line; both hold a pending part that the final getters take into account.
 */
#include "tools/mirtak_sim_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/moves.h"
#include "port/port_operations.h"
#include "port/simulated_machine.h"

namespace mirtak {

namespace {

constexpr double kNsPerSecond = 1e9;

// The negative switches of X, Y and Z, then the common "max" one, as the status byte says them.
std::array<bool, 4> switches_pressed(std::uint8_t status) {
    // Entries 0 to 2 match `axis - 1` and entry 3 is the common switch; the trip counting relies
    // on this order. The status tells which switches are free, hence the negations.
    return {!status_x_free(status), !status_y_free(status), !status_z_free(status),
            !status_max_free(status)};
}

}  // namespace

MachineMotion::MachineMotion(const SimulatedMachine& sim, const MachineState& s,
                             std::int64_t now_ns)
    : sim_(sim), status_(sim.status()), spindle_(sim.spindle_on()), last_access_ns_(now_ns) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        // The current motor position is tied to the mm position the program holds now, so later
        // positions are in the program's coordinates. The counters are stored as a baseline, as
        // the machine may have moved before.
        position_[axis] = sim.axis(axis).position;
        anchor_position_[axis] = position_[axis];
        units_per_mm_[axis] = sim.units_per_mm(axis);
        anchor_mm_[axis] = s.pos(axis);
        start_.steps[axis] = sim.axis(axis).steps;
        start_.faults[axis] = sim.axis(axis).faults;
        m_.low[axis] = m_.high[axis] = s.pos(axis);
    }
    start_.spindle_switchings = sim.spindle_switchings();
    start_.lost.emplace();
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        (*start_.lost)[axis] = sim.lost_steps(axis);
    }
}

void MachineMotion::after_access(const MachineState& s, std::int64_t now_ns) {
    // `spindle_` still holds the state from the previous access, so the time since then is booked
    // under that state: on at 1 s and found off at 3 s adds 2 s.
    if (spindle_) {
        m_.spindle_on_s += static_cast<double>(now_ns - last_access_ns_) / kNsPerSecond;
    }
    last_access_ns_ = now_ns;
    spindle_ = sim_.spindle_on();
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        // The gearing is handled before the steps: the old units have to fix where the axis stood,
        // and the new steps then count in the new units.
        if (const double units = sim_.units_per_mm(axis); units != units_per_mm_[axis]) {
            regear(axis, units);
        }
        if (const std::int64_t p = sim_.axis(axis).position; p != position_[axis]) {
            if (!first_step_ns_) {
                first_step_ns_ = now_ns;
            }
            last_step_ns_ = now_ns;
            step(s, axis, p - position_[axis]);
        }
    }
    const std::uint8_t status = sim_.status();
    // Only a change from free to pressed is a trip, so a switch held over many accesses counts
    // once, and one already pressed at the start doesn't count.
    const std::array<bool, 4> was = switches_pressed(status_);
    const std::array<bool, 4> is = switches_pressed(status);
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const auto i = static_cast<std::size_t>(axis - 1);
        m_.switch_trips[axis] += !was[i] && is[i] ? 1 : 0;
    }
    m_.max_switch_trips += !was[3] && is[3] ? 1 : 0;
    status_ = status;
    // The machine's own counts, kept here: the machine goes with the port at the session's end.
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        m_.steps[axis] = sim_.axis(axis).steps - start_.steps[axis];
        m_.faults[axis] = sim_.axis(axis).faults - start_.faults[axis];
    }
    // The measured losses stay empty without a motor model, while the baseline is filled in either
    // case and can be subtracted here.
    if (sim_.motor_modelled()) {
        m_.lost.emplace();
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            (*m_.lost)[axis] = sim_.lost_steps(axis) - (*start_.lost)[axis];
        }
    }
    m_.spindle_switchings = sim_.spindle_switchings() - start_.spindle_switchings;
}

double MachineMotion::mm(int axis) const {
    // With an anchor of 10 mm at position 1000 and 100 units per mm, position 1250 gives 10 + 250
    // / 100 = 12.5 mm.
    return anchor_mm_[axis] +
           static_cast<double>(position_[axis] - anchor_position_[axis]) / units_per_mm_[axis];
}

// A new gearing starts a new stretch of the path where the axis stands now.
void MachineMotion::regear(int axis, double units_per_mm) {
    // This has to come first, since mm() reads the old anchor position and units that the next two
    // lines replace.
    anchor_mm_[axis] = mm(axis);
    anchor_position_[axis] = position_[axis];
    units_per_mm_[axis] = units_per_mm;
    // A stretch has one fixed transform for X and Y, so a new plane gearing needs a new stretch;
    // the pending run still belongs to the old one. Z isn't part of the transform.
    if (axis != AXIS_Z) {
        close_run();
        stretch_open_ = false;
    }
}

void MachineMotion::step(const MachineState& s, int axis, std::int64_t delta) {
    const double from = mm(axis);
    position_[axis] += delta;
    const double to = mm(axis);
    m_.low[axis] = std::min(m_.low[axis], to);
    m_.high[axis] = std::max(m_.high[axis], to);
    // A Z step counts only when it crosses the travel height. It leaves the open line alone; the
    // next plane step notices the changed kind of motion.
    if (axis == AXIS_Z) {
        const bool was_below = below_travel_height(s, from);
        const bool is_below = below_travel_height(s, to);
        m_.lifts += was_below && !is_below ? 1 : 0;
        m_.plunges += !was_below && is_below ? 1 : 0;
        return;
    }
    const bool work = below_travel_height(s, mm(AXIS_Z));
    plane_step(work, axis, delta);
    const double from_x = axis == AXIS_X ? from : mm(AXIS_X);
    const double from_y = axis == AXIS_Y ? from : mm(AXIS_Y);
    // Work and travel lengths are summed apart, so a line ends where the kind changes and the next
    // starts at the point before this step.
    if (line_.open && line_.work != work) {
        close_line();
    }
    if (!line_.open) {
        line_ = Line{true, work, from_x, from_y, from_x, from_y};
    }
    measure_line_to(work, mm(AXIS_X), mm(AXIS_Y));
}

void MachineMotion::plane_step(bool work, int axis, std::int64_t delta) {
    // `stretch_open_` is tested first because the path may still be empty, and the pending run is
    // written before the new stretch becomes the last one.
    if (!stretch_open_ || path_.back().work != work) {
        close_run();
        PathStretch stretch;
        stretch.work = work;
        // `position_` already includes this step, so it is taken off again to get the starting
        // point.
        stretch.start_x = position_[AXIS_X] - (axis == AXIS_X ? delta : 0);
        stretch.start_y = position_[AXIS_Y] - (axis == AXIS_Y ? delta : 0);
        stretch.mm_per_unit_x = 1 / units_per_mm_[AXIS_X];
        stretch.mm_per_unit_y = 1 / units_per_mm_[AXIS_Y];
        // The offset is the mm position of motor position 0: an anchor of 10 mm at 1000 with 100
        // units per mm gives 10 - 10 = 0.
        stretch.offset_x = anchor_mm_[AXIS_X] -
                           static_cast<double>(anchor_position_[AXIS_X]) / units_per_mm_[AXIS_X];
        stretch.offset_y = anchor_mm_[AXIS_Y] -
                           static_cast<double>(anchor_position_[AXIS_Y]) / units_per_mm_[AXIS_Y];
        path_.push_back(stretch);
        stretch_open_ = true;
    }
    // Steps on one axis in one direction merge into a single run: three single units give h3, and
    // one back then starts h-1.
    if (run_axis_ != axis || (run_units_ > 0) != (delta > 0)) {
        close_run();
        run_axis_ = axis;
    }
    run_units_ += delta;
}

void MachineMotion::close_run() {
    if (run_axis_ == 0) {
        return;
    }
    // A run exists only once plane_step has opened a stretch, so back() has an element here. The
    // numbers are relative moves in motor units.
    path_.back().runs += (run_axis_ == AXIS_X ? "h" : "v") + std::to_string(run_units_);
    run_axis_ = 0;
    run_units_ = 0;
}

// The steps of a straight move lie close to the line from its start to its end: each corner of
// the staircase stands less than a step off it on each axis, so within 1.5 steps of it. The line
// is followed for as long as some direction from its start keeps every point that close (each
// point allows the directions within asin(tolerance / distance) of its own), and its length is
// that of the line, not of the staircase of steps.
void MachineMotion::measure_line_to(bool work, double x, double y) {
    line_.tolerance = std::max(line_.tolerance, std::hypot(x - line_.x, y - line_.y) * 1.5);
    const double r = std::hypot(x - line_.x0, y - line_.y0);
    // This close to the start every direction fits, and asin would get an argument of 1 or more,
    // so the point is taken without narrowing anything.
    if (r <= line_.tolerance) {
        line_.x = x;
        line_.y = y;
        return;
    }
    const double angle = std::atan2(y - line_.y0, x - line_.x0);
    // The allowed angle shrinks with distance: at a tolerance of 0.015 mm it is 30 degrees either
    // way at 0.03 mm, but about 0.6 at 1.5 mm.
    const double half = std::asin(line_.tolerance / r);
    if (!line_.aimed) {
        line_.aimed = true;
        line_.aim = angle;
        line_.low = -half;
        line_.high = half;
        line_.x = x;
        line_.y = y;
        return;
    }
    // Brought into -pi to pi, so a line pointing near the wrap isn't broken: an aim of 179 degrees
    // and an angle of -179 differ by 2, not by -358.
    const double relative = std::remainder(angle - line_.aim, 2 * std::numbers::pi);
    if (relative < line_.low || relative > line_.high) {
        // The corner is the last point that fitted. It is copied first because close_line() clears
        // the line. The repeated call goes one level deep: the new point is one step from the new
        // start, within 1.5 times that step.
        const double from_x = line_.x;
        const double from_y = line_.y;
        close_line();
        line_ = Line{true, work, from_x, from_y, from_x, from_y};
        measure_line_to(work, x, y);
        return;
    }
    // The new range is the overlap of the old one with this point's own. Both contain `relative`,
    // so the range can narrow but not become empty.
    line_.low = std::max(line_.low, relative - half);
    line_.high = std::min(line_.high, relative + half);
    line_.x = x;
    line_.y = y;
}

void MachineMotion::close_line() {
    if (line_.open) {
        (line_.work ? m_.work_mm : m_.travel_mm) +=
            std::hypot(line_.x - line_.x0, line_.y - line_.y0);
    }
    line_ = Line{};
}

const std::vector<PathStretch>& MachineMotion::finished_path() {
    // The last run is pending until something ends it, so it is written out here. The stretch
    // stays open, and later steps would continue it in the same vector.
    close_run();
    return path_;
}

MeasuredMotion MachineMotion::measured() const {
    // The open line is added to a copy, so a reading in mid-motion neither cuts the line nor
    // counts it twice later.
    MeasuredMotion out = m_;
    if (line_.open) {
        (line_.work ? out.work_mm : out.travel_mm) +=
            std::hypot(line_.x - line_.x0, line_.y - line_.y0);
    }
    // The time runs from the first step to the last, which makes it zero for a single step and
    // leaves out waiting before and after.
    if (first_step_ns_) {
        out.motion_s = static_cast<double>(last_step_ns_ - *first_step_ns_) / kNsPerSecond;
    }
    return out;
}

}  // namespace mirtak
