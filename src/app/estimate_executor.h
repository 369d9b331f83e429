#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/job_estimate.h"
#include "core/motion_executor.h"

namespace mirtak {

// The counting executor of an estimate, watching the motion as it is counted: the extent, the
// table, the tool's height against the travel height, the length of each straight move, the
// spindle's time on and the progress points; a cancel ends the run at its next step.
class EstimateExecutor : public CountingExecutor {
  public:
    EstimateExecutor(CountingCosts costs, const MachineState& s, JobEstimate& estimate,
                     const std::atomic<bool>& cancelled);

    bool run_steps(Machine& m, const StepRun& run) override;
    bool run_move(Machine& m, const CoordinatedMove& move) override;
    bool release_motors(Machine& m, int attempts) override;
    bool write_output(Machine& m, int value) override;
    void move_started(Machine& m, const AxisTable<double>& target) override;

    // The move in progress has ended: its length in the plane goes to the work or the travel.
    void end_move(const MachineState& s);

    // The progress points so far, in ticks of the pacing clock.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& progress() const { return progress_; }

    // The pacing clock's ticks with the spindle bit on at the port, up to now.
    std::int64_t spindle_ticks() const {
        return spindle_ticks_ + (spindle_on_ ? elapsed() - spindle_since_ : 0);
    }

  private:
    void record_progress();
    void port_output(int value);
    bool off_table(int axis, double at) const;
    // A move of which some run may end off the table before the first exit is known: its runs
    // are watched one by one.
    bool may_leave_table(const MachineState& s, const CoordinatedMove& move) const;

    JobEstimate& estimate_;
    const std::atomic<bool>& cancelled_;
    AxisTable<double> target_{0, 0, 0};
    // Where the move in progress began.
    AxisTable<double> mark_{0, 0, 0};
    // Half a step of each axis, in mm.
    AxisTable<double> slack_{0, 0, 0};
    std::vector<std::pair<std::int64_t, std::int64_t>> progress_;
    std::int64_t progress_stride_ = 1;
    std::int64_t next_progress_point_ = 0;
    bool spindle_on_ = false;
    std::int64_t spindle_since_ = 0;
    std::int64_t spindle_ticks_ = 0;
};

}  // namespace mirtak
