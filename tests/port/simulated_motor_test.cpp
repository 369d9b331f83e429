#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "port/lpt_constants.h"
#include "port/simulated_machine.h"

namespace mirtak {
namespace {

constexpr std::uint8_t kData378 = LPT_SEL_2 | LPT_DATA;
constexpr double kUnitsPerMm = 100;  // a step of 0.01 mm
constexpr double kStepMm = 1 / kUnitsPerMm;
constexpr MotorLimits kMotor{10, 500, 60};  // mm/s, mm/s², mm/s

// One step sent to X: its time and direction.
struct SentStep {
    std::int64_t ns = 0;
    int direction = 1;
};

// The time (s) at which a motion that starts at `from` mm/s and speeds up at `accel` mm/s² to
// `top`, then holds it, has come `x` mm; with `slow_down`, it slows down the same way to `from` at
// `length` mm.
double profile_time(double x, double length, double from, double accel, double top,
                    bool slow_down) {
    const double ramp = (top * top - from * from) / (2 * accel);
    const double ramp_time = (top - from) / accel;
    const auto ramping = [&](double d) {
        return (std::sqrt(from * from + 2 * accel * d) - from) / accel;
    };
    if (x <= ramp) {
        return ramping(x);
    }
    if (!slow_down || x <= length - ramp) {
        return ramp_time + (x - ramp) / top;
    }
    return 2 * ramp_time + (length - 2 * ramp) / top - ramping(length - x);
}

// A step every 0.01 mm of such a motion over `steps` steps (steps + 1 sent, the first at its
// start), from `start_ns`.
std::vector<SentStep> profile(int steps, double from, double accel, double top, bool slow_down,
                              std::int64_t start_ns, int direction) {
    std::vector<SentStep> train;
    const double length = steps * kStepMm;
    for (int k = 0; k <= steps; ++k) {
        const double t = profile_time(k * kStepMm, length, from, accel, top, slow_down);
        train.push_back({start_ns + std::llround(t * 1e9), direction});
    }
    return train;
}

std::vector<SentStep> trapezoid(int steps, double from, double accel, double top,
                                std::int64_t start_ns = 0, int direction = 1) {
    return profile(steps, from, accel, top, true, start_ns, direction);
}

std::vector<SentStep> ramp_and_hold(int steps, double from, double accel, double top) {
    return profile(steps, from, accel, top, false, 0, 1);
}

// `steps` steps at an even rate of `speed` mm/s, the first at `start_ns`.
std::vector<SentStep> even(int steps, double speed, std::int64_t start_ns = 0, int direction = 1) {
    std::vector<SentStep> train;
    for (int k = 0; k < steps; ++k) {
        train.push_back({start_ns + std::llround(k * kStepMm / speed * 1e9), direction});
    }
    return train;
}

std::vector<SentStep> then(std::vector<SentStep> first, const std::vector<SentStep>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Each step moved by up to `spread_ns` either way, by a fixed sequence, keeping their order.
std::vector<SentStep> jittered(std::vector<SentStep> train, std::int64_t spread_ns) {
    std::uint32_t state = 12345;
    for (std::size_t k = 1; k + 1 < train.size(); ++k) {
        state = state * 1664525u + 1013904223u;
        const auto offset = static_cast<std::int64_t>(state >> 8) % (2 * spread_ns + 1) - spread_ns;
        train[k].ns += offset;
    }
    return train;
}

// Steps in pairs `gap_ns` apart, a pair every `period_ns`: the jogs' pacing.
std::vector<SentStep> pairs(int count, std::int64_t gap_ns, std::int64_t period_ns) {
    std::vector<SentStep> train;
    for (int k = 0; k < count; ++k) {
        train.push_back({k * period_ns, 1});
        train.push_back({k * period_ns + gap_ns, 1});
    }
    return train;
}

std::int64_t end_of(const std::vector<SentStep>& train) {
    return train.back().ns;
}

// Sends the train to X through the port's bytes, as the step generator writes a step in each
// wiring, with the machine's clock at each step's time.
class MotorMachine {
  public:
    explicit MotorMachine(bool step_dir) {
        sim.set_clock([this] { return now_; });
        if (step_dir) {
            sim.set_step_dir_wiring({0, 0x01, 0x04, 0x10}, {0, 0x02, 0x08, 0x20});
        }
        sim.set_units_per_mm(1, kUnitsPerMm);
        sim.set_motor(1, kMotor);
        step_dir_ = step_dir;
    }

    void send(const std::vector<SentStep>& train) {
        for (const SentStep& s : train) {
            now_ = s.ns;
            if (step_dir_) {
                const std::uint8_t dir = s.direction > 0 ? 0x02 : 0;
                write({dir, static_cast<std::uint8_t>(dir | 0x01), dir});
            } else {
                index_ = (index_ + s.direction + 7) % 8 + 1;
                const std::uint8_t pattern = kHalfSteps[static_cast<std::size_t>(index_)];
                write({pattern, static_cast<std::uint8_t>(pattern + 0x10), pattern});
            }
        }
    }

    SimulatedMachine sim;

  private:
    static constexpr std::array<std::uint8_t, 9> kHalfSteps{0, 1, 3, 2, 6, 4, 12, 8, 9};

    void write(std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) {
            ASSERT_TRUE(sim.write(kData378, b));
        }
    }

    std::int64_t now_ = 0;
    bool step_dir_ = false;
    int index_ = 1;  // the drivers start on pattern 1
};

constexpr std::int64_t kSome = -1;  // some steps lost, how many the table does not say

struct TrainCase {
    std::string name;
    std::vector<SentStep> train;
    std::int64_t lost;
    // Where the motor ends; by default every step sent but those lost, all in one direction.
    std::optional<std::int64_t> position;
};

std::vector<TrainCase> train_cases() {
    const std::vector<SentStep> up_to_50 = trapezoid(800, 10, 450, 50);
    const std::vector<SentStep> at_50 = ramp_and_hold(400, 10, 450, 50);
    const std::int64_t interval_at_50 = std::llround(1e9 * kStepMm / 50);
    std::vector<SentStep> back_at_speed;
    for (int k = 1; k <= 30; ++k) {
        back_at_speed.push_back({end_of(at_50) + k * interval_at_50, -1});
    }
    const auto at_50_steps = static_cast<std::int64_t>(at_50.size());
    return {
        {"ARampWithinTheLimitsLosesNothing", trapezoid(3000, 10, 450, 59), 0, {}},
        {"ARampFromBelowTheStartSpeedLosesNothing", trapezoid(3000, 5, 490, 55), 0, {}},
        {"ARampDownToTheStartSpeedAndBackTheOtherWayLosesNothing",
         then(up_to_50, trapezoid(800, 10, 450, 50, end_of(up_to_50) + 2'000'000, -1)), 0, 0},
        {"AnEvenTrainAtTheStartSpeedLosesNothing", even(200, 10), 0, {}},
        // Steps some µs off their times, as a step behind another axis's on a slow port goes out.
        {"ARampWithStepsJitteredByMicrosecondsLosesNothing",
         jittered(trapezoid(3000, 10, 450, 59), 3'000),
         0,
         {}},
        // Two steps 3 µs apart, a pair every 2.5 ms: 8 mm/s on the mean, within the pull-in.
        {"PairedStepsAtAMeanRateBelowTheStartSpeedLoseNothing",
         pairs(100, 3'000, 2'500'000),
         0,
         {}},
        {"PairedStepsAtAMeanRateAboveTheStartSpeedLose", pairs(100, 3'000, 1'000'000), kSome, {}},
        // The rotor starts at the start speed and falls two full steps behind within a few steps.
        {"TheSameTopSpeedWithoutARampLosesAllButTheFirstFewSteps", even(200, 60), 196, {}},
        {"ARampSteeperThanTheTorqueAllowsLoses", trapezoid(3000, 10, 600, 59), kSome, {}},
        {"ARampPastTheMaximumSpeedLoses", trapezoid(3000, 10, 450, 66), kSome, {}},
        // The rotor brakes from 50 mm/s and cannot turn before the field is two full steps away:
        // two steps back are taken while the field is still within them, the rest lost.
        {"AReversalAtSpeedLosesTheStepsAfterIt", then(at_50, back_at_speed), 28, at_50_steps - 2},
        // Stalled after four steps, then 8 mm/s: the first step at the start speed or below is
        // followed, and every one after it.
        {"AStallEndsAtTheStartSpeed", then(even(20, 60), even(5, 8, 10'000'000)), 16, {}},
        // The field jumps four half steps, two full steps, and the rotor still holds; not five.
        {"StepsAtOneInstantAreFollowedWithinTwoFullSteps",
         {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {2'000'000, 1}},
         1,
         {}},
    };
}

TEST(SimulatedMotor, FollowsRampsAndLosesWhatComesTooFastInBothWirings) {
    for (const bool step_dir : {false, true}) {
        for (const TrainCase& c : train_cases()) {
            SCOPED_TRACE(c.name + (step_dir ? " (Step/Dir)" : " (phase)"));
            MotorMachine m(step_dir);
            m.send(c.train);
            const std::int64_t lost = m.sim.lost_steps(1);
            if (c.lost == kSome) {
                EXPECT_GT(lost, 0);
            } else {
                EXPECT_EQ(lost, c.lost);
            }
            const SimAxis& x = m.sim.axis(1);
            const auto sent = static_cast<std::int64_t>(c.train.size());
            EXPECT_EQ(x.steps + lost, sent);
            // The position drifts from what was sent by exactly the steps lost.
            EXPECT_EQ(x.position, c.position.value_or((sent - lost) * c.train.front().direction));
            EXPECT_EQ(x.faults, 0);
            EXPECT_EQ(m.sim.lost_steps(2), 0);
        }
    }
}

}  // namespace
}  // namespace mirtak
