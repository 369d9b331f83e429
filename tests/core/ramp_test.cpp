// Moves on ramps: the time law against its closed form, and what the simulated machine did with
// a planned run: the steps its modelled motors followed, the acceleration the port log's times
// show, where a STOP left the tool, and the estimate of the same moves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core_fixture.h"
#include "core/motion_executor.h"
#include "core/moves.h"
#include "core/path_move.h"
#include "core/ramp_profile.h"

namespace mirtak {
namespace {

struct LawCase {
    const char* name;
    long double length, entry, top, exit, accel;
    long double cruise;  // the speed it reaches
    long double total;   // s
};

TEST(RampProfile, TimeLawMatchesItsClosedForm) {
    const LawCase cases[] = {
        // 10 → 60 takes 3.5 mm at 500 mm/s², 0.1 s each way; 3 mm at 60 between them.
        {"trapezoid", 10, 10, 60, 10, 500, 60, 0.2L + 3 / 60.0L},
        // Too short to reach 60: the peak is √(10² + 500 × 4) = √2100.
        {"triangle", 4, 10, 60, 10, 500, std::sqrt(2100.0L), 2 * (std::sqrt(2100.0L) - 10) / 500},
        {"from rest", 1, 0, 60, 0, 500, std::sqrt(500.0L), 2 * std::sqrt(500.0L) / 500},
        {"asked below start", 5, 10, 8, 10, 500, 8, 5 / 8.0L},
        {"uneven ends", 10, 10, 60, 30, 500, 60, 0.1L + 0.06L + (10 - 3.5L - 2.7L) / 60},
    };
    for (const LawCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RampProfile p = plan_ramp(c.length, c.entry, c.top, c.exit, c.accel);
        EXPECT_NEAR(static_cast<double>(p.cruise), static_cast<double>(c.cruise), 1e-9);
        EXPECT_NEAR(static_cast<double>(p.total_time), static_cast<double>(c.total), 1e-12);
        // Within a thousandth of a counter tick of a ns.
        EXPECT_NEAR(static_cast<double>(time_at(p, c.length)), static_cast<double>(c.total),
                    1e-12 * 1e3);
        // Under a constant acceleration from the entry: s = v t + a t² / 2.
        const long double t = time_at(p, p.accel_end / 2);
        EXPECT_NEAR(static_cast<double>(p.entry * t + c.accel * t * t / 2),
                    static_cast<double>(p.accel_end / 2), 1e-12);
        // The time only grows along the move.
        long double before = -1;
        for (int i = 0; i <= 100; ++i) {
            const long double now = time_at(p, c.length * i / 100);
            EXPECT_GT(now, before);
            before = now;
        }
    }
}

constexpr MotorLimits kMotor{10, 500, 60};

// A port whose accesses take no time: the steps of two axes due on one tick reach their motors
// together. On a port whose accesses take a µs each, the second of two steps due within a step's
// accesses comes that much late, and a motor at speed follows a step only some ns off its rhythm.
constexpr HeadlessHostOptions kInstantPort{false, 0, 0};

// A machine of 400 steps per mm whose motors are modelled with kMotor, on ramps at the same
// limits when `ramps` says so.
class RampMachine : public CoreFixture {
  public:
    explicit RampMachine(bool ramps = true, HeadlessHostOptions port = kInstantPort)
        : CoreFixture(port) {
        MachineState& s = machine.state;
        for (int a = AXIS_X; a <= AXIS_Z; ++a) {
            s.start_speed[a] = kMotor.start_mm_s;
            s.acceleration[a] = ramps ? kMotor.accel_mm_s2 : 0;
            s.max_speed[a] = kMotor.max_mm_s;
            sim.set_motor(a, kMotor);
        }
    }
    std::int64_t lost() const {
        return sim.lost_steps(AXIS_X) + sim.lost_steps(AXIS_Y) + sim.lost_steps(AXIS_Z);
    }
    // The times of the latch pulses of `axis`, its steps, in ns.
    std::vector<std::int64_t> step_times(int axis) const {
        std::vector<std::int64_t> times;
        for (const RecordedAccess& a : data_write_accesses()) {
            if ((a.value & 0x70) == latch_mask[axis]) {
                times.push_back(a.time_ns);
            }
        }
        return times;
    }
};

TEST(Ramps, MotorsAtTheirLimitsLoseNoStepOnRampsAndLoseStepsWithout) {
    struct Move {
        const char* name;
        double x, y, z;
    };
    const Move moves[] = {{"X alone", 40, 0, 0},
                          {"diagonal", 30, 20, 0},
                          {"steep", 3, 25, 0},
                          {"short", 0.5, 0.2, 0},
                          {"space", 10, 12, 8}};
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.name);
        RampMachine ramped;
        move_to_xyz(ramped.machine, mv.x, mv.y, mv.z, 60);
        EXPECT_EQ(ramped.lost(), 0);
        EXPECT_EQ(ramped.sim.axis(AXIS_X).position, std::lround(mv.x * 400));
        EXPECT_EQ(ramped.sim.axis(AXIS_Y).position, std::lround(mv.y * 400));
        EXPECT_EQ(ramped.sim.axis(AXIS_Z).position, std::lround(mv.z * 400));
        EXPECT_NEAR(ramped.machine.state.pos_x, mv.x, 1e-9);
        EXPECT_NEAR(ramped.machine.state.pos_y, mv.y, 1e-9);
    }
    RampMachine constant(false);
    move_to_xy(constant.machine, 30, 20, 60);
    EXPECT_GT(constant.lost(), 0);
    // One axis on a port of a µs an access: its steps meet no other axis's.
    RampMachine costly(true, {});
    move_to_xy(costly.machine, 0, 40, 60);
    down_up(costly.machine, 10, 60);
    EXPECT_EQ(costly.lost(), 0);
    EXPECT_EQ(costly.sim.axis(AXIS_Y).position, 16000);
    EXPECT_EQ(costly.sim.axis(AXIS_Z).position, 4000);
}

TEST(Ramps, AccelerationFromThePortLogNeverAboveTheSetting) {
    RampMachine r;
    move_to_xy(r.machine, 30, 0, 60);
    move_along(r.machine, 0, 20, 0, 60);
    for (const int axis : {AXIS_X, AXIS_Y}) {
        const std::vector<std::int64_t> t = r.step_times(axis);
        ASSERT_GT(t.size(), 1000u);
        double fastest = 0;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const double before = static_cast<double>(t[i - 1] - t[i - 2]) * 1e-9;
            const double now = static_cast<double>(t[i] - t[i - 1]) * 1e-9;
            // Steps of 1/400 mm.
            const double change = std::fabs(1 / (400 * now) - 1 / (400 * before));
            if (1 / (400 * now) > kMotor.start_mm_s && now < 0.01 && before < 0.01) {
                fastest = std::max(fastest, change / ((before + now) / 2));
            }
            EXPECT_LE(1 / (400 * now), kMotor.max_mm_s);
        }
        // A tick of rounding each way on steps some 20 µs apart.
        EXPECT_LE(fastest, kMotor.accel_mm_s2 * 1.1);
        EXPECT_GT(fastest, kMotor.accel_mm_s2 * 0.5);
    }
    EXPECT_EQ(r.lost(), 0);
}

// STOP pressed `after_ms` into a move of X at 60 mm/s, and again `again_ms` later when that is
// above 0: the steps X made after the first STOP.
struct StopCase {
    const char* name;
    int after_ms;
    int again_ms;
};

TEST(Ramps, StopSlowsAtTheAccelerationAndASecondStopEndsAtOnce) {
    const StopCase cases[] = {{"at speed", 300, 0}, {"speeding up", 40, 0}, {"twice", 300, 10}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        RampMachine r;
        Timer& timer = r.machine.form.Timer4;
        std::int64_t at_stop = -1;
        double speed_at_stop = 0;
        int presses = 0;
        timer.set_interval(c.after_ms);
        timer.on_timer = [&] {
            ++presses;
            if (presses == 1) {
                at_stop = r.sim.axis(AXIS_X).position;
                const std::vector<std::int64_t> t = r.step_times(AXIS_X);
                speed_at_stop = 1 / (400 * static_cast<double>(t.back() - t[t.size() - 2]) * 1e-9);
                timer.set_interval(c.again_ms);
            }
            if (presses == 1 || c.again_ms > 0) {
                r.machine.state.stop_flag = true;
            }
            timer.set_timer_enabled(presses == 1 && c.again_ms > 0);
        };
        timer.set_timer_enabled(true);
        move_to_xy(r.machine, 100, 0, 60);
        ASSERT_GE(at_stop, 0);
        const double travelled = (r.sim.axis(AXIS_X).position - at_stop) / 400.0;
        // The planned ramps keep 15 % of the acceleration back for the rounding of step times.
        const double ramp = speed_at_stop * speed_at_stop / (2 * 0.85 * kMotor.accel_mm_s2);
        if (c.again_ms == 0) {
            // A step's length beyond v² / 2a at the planned acceleration, and most of it.
            EXPECT_LE(travelled, ramp + 1 / 400.0);
            EXPECT_GE(travelled, ramp * 0.8);
        } else {
            // 10 ms at no more than 60 mm/s, then not a step more.
            EXPECT_LE(travelled, 0.6 + 1 / 400.0);
            EXPECT_LT(travelled, ramp * 0.8);
        }
        EXPECT_TRUE(r.machine.state.stop_flag);
        EXPECT_EQ(r.lost(), 0);
        EXPECT_NEAR(r.machine.state.pos_x, r.sim.axis(AXIS_X).position / 400.0, 1e-9);
    }
}

// The counting executor plans the same ramps: a circle of 360 chords and the moves of a drawing
// counted within 1 % of the time the simulated machine took, with the same steps.
TEST(Ramps, EstimateWithinOnePercentOfTheRun) {
    RampMachine run(true, {});
    RampMachine counted(true, {});
    CountingExecutor counter({1000, 1000});
    counted.machine.executor = &counter;
    const auto job = [](Machine& m) {
        move_to_xy(m, 20, 10, 60);
        for (int i = 1; i <= 360; ++i) {
            const double angle = i * 3.14159265358979 / 180;
            move_along(m, 10 + 10 * std::cos(angle), 10 + 10 * std::sin(angle), 0, 40);
        }
        down_up(m, 5, 30);
        move_to_xy(m, 0, 0, 60);
    };
    const std::int64_t start = run.host.now();
    job(run.machine);
    job(counted.machine);
    const double took = static_cast<double>(run.host.now() - start);
    EXPECT_NEAR(static_cast<double>(counter.elapsed()), took, took * 0.01);
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        EXPECT_EQ(counted.machine.state.pos(a), run.machine.state.pos(a));
    }
    EXPECT_EQ(counted.machine.state.phase_index, run.machine.state.phase_index);
}

}  // namespace
}  // namespace mirtak
