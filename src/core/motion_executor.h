#pragma once

#include <cstdint>
#include <limits>

#include "core/axis_table.h"

namespace mirtak {

struct Machine;
enum class Wiring;

// How the steps of runs follow each other in time.
enum class Pacing {
    // tormoz's rule: each wait one period 1.8 / (steps per mm × speed) from the beginning of the
    // wait before, so that the steps come in pairs; the old jobs' feeds are set by it.
    paired,
    // One step every 1 / (steps per mm × speed) seconds, each due one period after the step
    // before was due: an even rhythm at the speed itself, for a path that must keep its feed.
    even,
};

// One run of steps on one axis, as lpt_out hands it on: the axis, the motor direction, the
// gearing, the number of steps (backlash take-up included), the speed in mm/s, the direction in
// which the coordinate moves, the wiring the run began with, and how its steps are paced.
struct StepRun {
    int axis;
    int sign;
    double steps_per_mm;
    std::int64_t count;
    double speed;
    int coordinate_direction;
    Wiring wiring;
    Pacing pacing;
};

// A straight move of the axes together in whole steps, handed to the executor whole: `delta`
// steps on each axis (signed: the motor direction), interleaved by the interpolation rule of
// core/coordinated_move.h, each axis's steps at its own `speed` (mm/s) and paced as `pacing` says.
// With `joined_runs` the steps that follow each other on one axis go out as one run (the
// even-paced path moves); without, each iteration's step of an axis is a run of its own.
struct CoordinatedMove {
    AxisTable<std::int32_t> delta{0, 0, 0};
    AxisTable<double> speed{0, 0, 0};
    Pacing pacing = Pacing::paired;
    bool joined_runs = false;
    // The speed along the line, mm/s, for a move on ramps; 0 where each axis keeps to its own
    // speed.
    double feed = 0;
};

struct RampedMove;

// Where the steps of the step generator and the coordinated moves are made. lpt_out and
// motors_off say what is to be done; the executor does it, and the job and handler code above
// never knows which executor ran.
class MotionExecutor {
  public:
    virtual ~MotionExecutor() = default;

    // The steps of `run`, each paced, tested and counted into the position. False when a limit
    // switch refused a step (every step before it stays made); a stop ends the run early and
    // returns true.
    virtual bool run_steps(Machine& m, const StepRun& run) = 0;

    // The steps of a coordinated move: on ramps where every axis it moves has an acceleration
    // (core/ramped_move.h), else by default its runs one after another through lpt_out, exactly
    // the bytes of the interpolation step by step. False when stop_flag ended it.
    virtual bool run_move(Machine& m, const CoordinatedMove& move);

    // The steps of a planned move at their planned times (core/ramped_move.h); by default made
    // on the calling thread, the event loop pumped before each step and inside its wait. STOP
    // slows the move at its acceleration to the start speed and ends it there; a second STOP, a
    // signal or a failed port access ends it at once. False when a switch refused a step (told as
    // lpt_out tells it) or the move was stopped.
    virtual bool run_ramped_move(Machine& m, const RampedMove& plan);

    // Every coil released after one X pacing wait at 0.6 mm/s (motors_off); a byte the port
    // refuses is written again, up to `attempts` writes in all. False when one never got out.
    virtual bool release_motors(Machine& m, int attempts) = 0;

    // A byte that moves no motor (the spindle bit switched by hand or off after an error); false
    // when the port refused it. Written to the port unless the executor makes no port access.
    virtual bool write_output(Machine& m, int value);

    // A straight move of the tool toward `target` (mm, X Y Z) is about to make its steps
    // (move_to_xy, move_to_xyz, down_up). The executors that make the steps need nothing of it; an
    // estimate tells one move from the next by it.
    virtual void move_started(Machine& /*m*/, const AxisTable<double>& /*target*/) {}

    // The machine stands still for `ticks` of the counter, the event loop pumped, until a stop;
    // the counting executor only moves its clock on.
    virtual void dwell(Machine& m, std::int64_t ticks);

  protected:
    // A move on ramps: the settings and speeds checked as lpt_out checks them, the backlash of
    // each axis that reverses taken up on the axis's own ramp, then the move's planned steps.
    bool run_on_ramps(Machine& m, const CoordinatedMove& move);
};

// The steps made on the calling thread, the event loop pumped before each step and inside its
// pacing wait: the console and the tests on the virtual clock, and the window. Stateless; every
// machine starts with it.
MotionExecutor& inline_executor();

// What the inline executor's steps cost beside their pacing waits, in counter ticks: one pump of
// the event loop (one before each step and one inside its wait, one inside the wait of a release)
// and one port access (the step's bytes, the switch test's status read, the release's bytes).
struct CountingCosts {
    std::int64_t pump = 0;
    std::int64_t port_access = 0;
};

// Makes no step and writes nothing, but runs through the steps as the inline executor would on
// the pacing clock alone (no event pumped): the steps of each axis are counted, the time the
// pacing waits take is added up, with the costs given for the pumps and port accesses the inline
// executor would make (none by default), and the position, the phase indexes and the last pattern
// move on as the steps would move them. No switch is read, so none refuses a step; a stop ends a
// run as it ends a real one.
class CountingExecutor : public MotionExecutor {
  public:
    explicit CountingExecutor(CountingCosts costs = {}) : costs_(costs) {}

    // A run counted without walking its steps: its time, steps, position, phase and last
    // pattern found in closed form, to the tick and the bit of the step-by-step count.
    bool run_steps(Machine& m, const StepRun& run) override;
    // A move counted whole where every step of it waits the same period (the axes geared alike,
    // or an even-paced path); otherwise run by run.
    bool run_move(Machine& m, const CoordinatedMove& move) override;
    bool release_motors(Machine& m, int attempts) override;
    bool write_output(Machine& m, int value) override;

    // Steps on `axis` so far (each step counts once, whichever way it went).
    std::int64_t steps(int axis) const { return steps_[axis]; }
    // The pacing clock, in counter ticks from the first step; it starts at 0.
    std::int64_t elapsed() const { return clock_; }

    void dwell(Machine& m, std::int64_t ticks) override;

  protected:
    bool run_ramped_move(Machine& m, const RampedMove& plan) override;

    // The move counted whole, when it can be: true once counted; false, with nothing counted,
    // when a run of it would need lpt_out's own work (a stop, settings not read, a speed that
    // cannot be paced) or its steps wait periods of more than one length.
    bool count_whole_move(Machine& m, const CoordinatedMove& move);

  private:
    // The pacing clock moved on by `count` steps of one period, in closed form.
    void pace_steps(std::int64_t period, Pacing pacing, std::int64_t access_cost,
                    std::int64_t count);
    // The pacing wait before one step: the same rule as tormoz, on this clock.
    void pace(Machine& m, int axis, double speed);
    // The same wait with its period found already: nothing a counted run does between its steps
    // changes the speed, the axis's steps per mm or the counter's frequency, so a run finds its
    // period once. kUnpaced for a run that pacing_fault refuses to pace.
    static constexpr std::int64_t kUnpaced = -1;
    std::int64_t run_period(Machine& m, int axis, double speed, Pacing pacing);
    void pace_with(std::int64_t period, Pacing pacing);

    CountingCosts costs_;
    AxisTable<std::int64_t> steps_{0, 0, 0};
    std::int64_t clock_ = 0;
    // The first wait is never due, as on a counter that has run for a while before.
    std::int64_t stamp_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace mirtak
