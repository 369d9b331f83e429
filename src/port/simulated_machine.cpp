#include "port/simulated_machine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "port/lpt_constants.h"

namespace mirtak {

namespace {

constexpr std::array<std::uint8_t, 9> kHalfStepOrder{0, 1, 3, 2, 6, 4, 12, 8, 9};  // [1..8]
constexpr std::array<std::uint8_t, 4> kLatchLine{0, 0x10, 0x20, 0x40};             // [1..3]
constexpr std::uint8_t kSpindleLine = 0x80;
constexpr std::uint8_t kControlAtPowerUp = 0x0C;
constexpr std::uint8_t kFloatingBus = 0xFF;

// Index of each coil pattern (0..15) in the half-step order, 0 for a pattern that is not in it.
constexpr std::array<int, 16> kHalfStepIndex = [] {
    std::array<int, 16> index{};
    for (int i = 1; i <= 8; ++i) {
        index[kHalfStepOrder[static_cast<std::size_t>(i)]] = i;
    }
    return index;
}();

// The motor positions at which a switch is pressed, from..to with both ends included.
struct PressedRange {
    std::int64_t from = 1;
    std::int64_t to = 0;  // nowhere: from > to

    bool contains(std::int64_t position) const { return from <= position && position <= to; }
};

// Where `pressed` holds, for a test of the position that is monotone in it: a coordinate (the
// position over a fixed ratio, a monotone division) compared with a switch's place. Every status
// read asks for each switch, and comparing whole positions with these bounds gives the answer of
// the division and comparison without making them, to the bit.
template <typename Pressed>
PressedRange pressed_positions(Pressed pressed) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    const bool at_lowest = pressed(lowest);
    if (at_lowest == pressed(highest)) {
        return at_lowest ? PressedRange{lowest, highest} : PressedRange{};
    }
    // The test changes once between lo and hi: lo answers as the lowest end does, hi does not.
    // Unsigned, as the full width of the range does not fit a signed difference.
    std::int64_t lo = lowest;
    std::int64_t hi = highest;
    const auto width = [&lo, &hi] {
        return static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    };
    while (width() > 1) {
        const auto mid = static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + width() / 2);
        (pressed(mid) == at_lowest ? lo : hi) = mid;
    }
    return at_lowest ? PressedRange{lowest, lo} : PressedRange{hi, highest};
}

// Whether an address byte selects the port at $378, the one the machine is behind.
constexpr bool at_378(std::uint8_t address) {
    return (address & 0xF0) == LPT_SEL_2;
}

std::size_t checked_axis(int axis) {
    if (axis < 1 || axis > 3) {
        throw std::out_of_range("axis must be 1, 2 or 3");
    }
    return static_cast<std::size_t>(axis);
}

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct SimulatedMachine::Impl {
    bool step_dir = false;
    std::array<std::uint8_t, 4> step_mask{};
    std::array<std::uint8_t, 4> dir_mask{};
    std::array<double, 4> units_per_mm{1, 1, 1, 1};
    std::array<std::optional<double>, 4> negative_switch;
    std::array<std::optional<double>, 4> upper_switch;
    // The switches' places in motor positions, from the places and the units above.
    std::array<PressedRange, 4> negative_pressed{};
    std::array<PressedRange, 4> upper_pressed{};

    std::array<SimAxis, 4> axes{};
    std::array<std::optional<SimulatedMotor>, 4> motors;
    std::array<std::atomic<std::int64_t>, 4> lost{};
    // The motors start as if their drivers held pattern 1 (half-step index 1): that is where the
    // program believes they stand, so its first step, to index 2 or back to index 8, is one
    // half-step and not a jump.
    std::array<std::uint8_t, 4> driver{0, 1, 1, 1};
    std::array<int, 4> energised_index{0, 1, 1, 1};  // last non-zero pattern held, as an index

    std::uint8_t data = 0;
    std::uint8_t control = kControlAtPowerUp;
    std::int64_t spindle_switchings = 0;

    std::function<std::int64_t()> now_ns = steady_now_ns;
    bool recording = false;
    std::vector<RecordedAccess> accesses;
    bool fail_reads = false;
    bool fail_writes = false;

    double coordinate(std::size_t axis) const { return coordinate_at(axis, axes[axis].position); }

    double coordinate_at(std::size_t axis, std::int64_t position) const {
        return static_cast<double>(position) / units_per_mm[axis];
    }

    void place_switches(std::size_t axis) {
        negative_pressed[axis] = {};
        if (const std::optional<double> place = negative_switch[axis]) {
            negative_pressed[axis] =
                pressed_positions([&](std::int64_t p) { return coordinate_at(axis, p) <= *place; });
        }
        upper_pressed[axis] = {};
        if (const std::optional<double> place = upper_switch[axis]) {
            upper_pressed[axis] =
                pressed_positions([&](std::int64_t p) { return coordinate_at(axis, p) >= *place; });
        }
    }

    double step_length_mm(std::size_t axis, int delta) const {
        return std::fabs(static_cast<double>(delta) / units_per_mm[axis]);
    }

    bool pressed_low(std::size_t axis) const {
        return negative_pressed[axis].contains(axes[axis].position);
    }

    bool pressed_high(std::size_t axis) const {
        return upper_pressed[axis].contains(axes[axis].position);
    }

    void move(std::size_t axis, int delta) {
        SimAxis& a = axes[axis];
        const int direction = delta > 0 ? 1 : -1;
        if (motors[axis] && !motors[axis]->follows(now_ns(), direction, step_length_mm(axis, delta),
                                                   1 / units_per_mm[axis])) {
            lost[axis].fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (a.direction != 0 && a.direction != direction) {
            ++a.reversals;
        }
        a.direction = direction;
        a.position += delta;
        ++a.steps;
    }

    // A driver is a transparent latch: while its line is high it follows bits 0..3. Two of a
    // step's three bytes raise no latch line.
    void latch_patterns(std::uint8_t value) {
        if ((value & (kLatchLine[1] | kLatchLine[2] | kLatchLine[3])) == 0) {
            return;
        }
        for (std::size_t axis = 1; axis <= 3; ++axis) {
            if ((value & kLatchLine[axis]) == 0) {
                continue;
            }
            const auto pattern = static_cast<std::uint8_t>(value & 0x0F);
            if (pattern == driver[axis]) {
                continue;
            }
            driver[axis] = pattern;
            if (pattern != 0) {
                follow_pattern(axis, pattern);
            }
        }
    }

    // The rotor follows a neighbouring pattern of the half-step order (one coil to two, or two
    // half-steps at once in full-step mode). A pattern outside the order, or a jump of three or
    // four half-steps, leaves the rotor where nobody can tell: a fault, and no motion counted. The
    // coils then hold the new pattern, so the next change is judged from it.
    void follow_pattern(std::size_t axis, std::uint8_t pattern) {
        const int index = kHalfStepIndex[pattern];
        if (index == 0) {
            ++axes[axis].faults;
            return;
        }
        const int forward = (index - energised_index[axis] + 8) % 8;
        energised_index[axis] = index;
        switch (forward) {
            case 0:
                return;
            case 1:
            case 2:
                move(axis, forward);
                return;
            case 6:
            case 7:
                move(axis, forward - 8);
                return;
            default:
                ++axes[axis].faults;
        }
    }

    void pulse_steps(std::uint8_t before, std::uint8_t value) {
        for (std::size_t axis = 1; axis <= 3; ++axis) {
            const std::uint8_t step = step_mask[axis];
            if (step == 0 || (before & step) != 0 || (value & step) == 0) {
                continue;
            }
            move(axis, (value & dir_mask[axis]) != 0 ? 1 : -1);
        }
    }

    void write_data(std::uint8_t value) {
        const std::uint8_t before = data;
        data = value;
        if (((before ^ value) & kSpindleLine) != 0) {
            ++spindle_switchings;
        }
        if (step_dir) {
            pulse_steps(before, value);
        } else {
            latch_patterns(value);
        }
    }

    void record(bool write, std::uint8_t address, std::uint8_t value) {
        if (recording) [[unlikely]] {
            keep(write, address, value);
        }
    }

    // Out of the way of the accesses, which mostly make no record: a job's run does not pay for
    // the registers that keeping one needs.
    void keep(bool write, std::uint8_t address, std::uint8_t value);
};

void SimulatedMachine::Impl::keep(bool write, std::uint8_t address, std::uint8_t value) {
    accesses.push_back(RecordedAccess{now_ns(), write, address, value});
}

SimulatedMachine::SimulatedMachine() : impl_(std::make_unique<Impl>()) {}
SimulatedMachine::~SimulatedMachine() = default;

void SimulatedMachine::set_phase_wiring() {
    impl_->step_dir = false;
}

void SimulatedMachine::set_step_dir_wiring(const std::array<std::uint8_t, 4>& step_mask,
                                           const std::array<std::uint8_t, 4>& dir_mask) {
    impl_->step_dir = true;
    impl_->step_mask = step_mask;
    impl_->dir_mask = dir_mask;
    impl_->step_mask[0] = 0;
    impl_->dir_mask[0] = 0;
}

bool SimulatedMachine::step_dir_wiring() const {
    return impl_->step_dir;
}

void SimulatedMachine::set_units_per_mm(int axis, double units_per_mm) {
    if (units_per_mm == 0 || !std::isfinite(units_per_mm)) {
        throw std::invalid_argument("units per mm must be a finite number other than 0");
    }
    const std::size_t a = checked_axis(axis);
    impl_->units_per_mm[a] = units_per_mm;
    impl_->place_switches(a);
}

double SimulatedMachine::units_per_mm(int axis) const {
    return impl_->units_per_mm[checked_axis(axis)];
}

double SimulatedMachine::coordinate_mm(int axis) const {
    return impl_->coordinate(checked_axis(axis));
}

void SimulatedMachine::set_negative_switch(int axis, double mm) {
    const std::size_t a = checked_axis(axis);
    impl_->negative_switch[a] = mm;
    impl_->place_switches(a);
}

void SimulatedMachine::set_upper_switch(int axis, double mm) {
    const std::size_t a = checked_axis(axis);
    impl_->upper_switch[a] = mm;
    impl_->place_switches(a);
}

void SimulatedMachine::clear_switches() {
    impl_->negative_switch = {};
    impl_->upper_switch = {};
    impl_->negative_pressed = {};
    impl_->upper_pressed = {};
}

std::uint8_t SimulatedMachine::status() const {
    const Impl& m = *impl_;
    std::uint8_t status = STATUS_SELECT | STATUS_PAPER_END | STATUS_ACK;
    if (m.pressed_low(1)) {
        status &= static_cast<std::uint8_t>(~STATUS_ACK);
    }
    if (m.pressed_low(2)) {
        status |= STATUS_BUSY;  // pin 11 pulled low reads as a set bit
    }
    if (m.pressed_low(3)) {
        status &= static_cast<std::uint8_t>(~STATUS_PAPER_END);
    }
    if (m.pressed_high(1) || m.pressed_high(2) || m.pressed_high(3)) {
        status &= static_cast<std::uint8_t>(~STATUS_SELECT);
    }
    return status;
}

const SimAxis& SimulatedMachine::axis(int axis) const {
    return impl_->axes[checked_axis(axis)];
}

void SimulatedMachine::set_motor(int axis, std::optional<MotorLimits> limits) {
    std::optional<SimulatedMotor>& motor = impl_->motors[checked_axis(axis)];
    if (!limits) {
        motor.reset();
    } else if (motor) {
        motor->set_limits(*limits);
    } else {
        motor.emplace(*limits);
    }
}

std::optional<MotorLimits> SimulatedMachine::motor(int axis) const {
    const std::optional<SimulatedMotor>& motor = impl_->motors[checked_axis(axis)];
    return motor ? std::optional<MotorLimits>(motor->limits()) : std::nullopt;
}

bool SimulatedMachine::motor_modelled() const {
    return impl_->motors[1] || impl_->motors[2] || impl_->motors[3];
}

std::int64_t SimulatedMachine::lost_steps(int axis) const {
    return impl_->lost[checked_axis(axis)].load(std::memory_order_relaxed);
}

void SimulatedMachine::reset_axes() {
    impl_->axes = {};
    for (std::atomic<std::int64_t>& lost : impl_->lost) {
        lost.store(0, std::memory_order_relaxed);
    }
}

bool SimulatedMachine::spindle_on() const {
    return (impl_->data & kSpindleLine) != 0;
}

std::int64_t SimulatedMachine::spindle_switchings() const {
    return impl_->spindle_switchings;
}

std::uint8_t SimulatedMachine::data_latch() const {
    return impl_->data;
}

std::uint8_t SimulatedMachine::control_latch() const {
    return impl_->control;
}

std::uint8_t SimulatedMachine::driver_pattern(int axis) const {
    return impl_->driver[checked_axis(axis)];
}

void SimulatedMachine::set_clock(std::function<std::int64_t()> now_ns) {
    impl_->now_ns = now_ns ? std::move(now_ns) : steady_now_ns;
}

void SimulatedMachine::set_recording(bool on) {
    impl_->recording = on;
}

const std::vector<RecordedAccess>& SimulatedMachine::accesses() const {
    return impl_->accesses;
}

void SimulatedMachine::clear_accesses() {
    impl_->accesses.clear();
}

void SimulatedMachine::set_fail_reads(bool fail) {
    impl_->fail_reads = fail;
}

void SimulatedMachine::set_fail_writes(bool fail) {
    impl_->fail_writes = fail;
}

// A failed access never reached the port, so it changes nothing and is not recorded.
bool SimulatedMachine::read(std::uint8_t address, std::uint8_t& value) {
    if (impl_->fail_reads) {
        return false;
    }
    std::uint8_t result = kFloatingBus;
    if (at_378(address)) {
        switch (address & 7) {
            case LPT_DATA:
                result = impl_->data;
                break;
            case LPT_STATUS:
                result = status();
                break;
            case LPT_CONTROL:
                result = impl_->control;
                break;
            default:
                break;
        }
    }
    value = result;
    impl_->record(false, address, result);
    return true;
}

bool SimulatedMachine::write(std::uint8_t address, std::uint8_t value) {
    if (impl_->fail_writes) {
        return false;
    }
    if (at_378(address)) {
        switch (address & 7) {
            case LPT_DATA:
                impl_->write_data(value);
                break;
            case LPT_CONTROL:
                impl_->control = value;
                break;
            default:
                break;
        }
    }
    impl_->record(true, address, value);
    return true;
}

}  // namespace mirtak
