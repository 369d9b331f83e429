#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "core/axis_table.h"
#include "core/motion_executor.h"

namespace mirtak {

// The job a button would start: "Рисовать" or "Сверлить".
enum class EstimatedJob { draw, drill };

// The first move that takes the tool off the table: the line of the job file it comes from, the
// axis that leaves and that axis's coordinate at the end of the move.
struct TableExit {
    std::size_t line = 0;
    int axis = AXIS_X;
    double value = 0;
};

// What a job will do, found by running its own code on the counting executor.
struct JobEstimate {
    // The time the job's motion takes, in seconds of the machine's clock.
    double time_s = 0;
    AxisTable<std::int64_t> steps{0, 0, 0};
    // Length in the plane with the tool below the travel height (the pen down, the drill in the
    // work), and with the tool above it.
    double work_mm = 0;
    double travel_mm = 0;
    // The tool rising to the travel height, and going below it; a drilling job's plunges are its
    // holes.
    std::int64_t lifts = 0;
    std::int64_t plunges = 0;
    std::int64_t holes = 0;
    // Message boxes and continue questions the job would show the operator (each counted and
    // answered so that the job goes on), the table question included.
    std::int64_t questions = 0;
    // The time the spindle output stands on at the port, in seconds of the same clock: from the
    // first byte with the spindle bit to the first without it.
    double spindle_s = 0;
    // The motion's extent, the start position included, and the table it should stay on:
    // 0..table_x, 0..table_y, and up to table_z.
    AxisTable<double> low{0, 0, 0};
    AxisTable<double> high{0, 0, 0};
    AxisTable<double> table{0, 0, 0};
    std::optional<TableExit> first_exit;
    // The error that ended the job early, as the operator would read it; empty when none did.
    std::string error;
};

// The per-step costs of the console's and the tests' virtual clock (1 µs a pump, 1 µs a port
// access), in ticks of the machine's counter: what a step costs besides its pacing on a real port
// as well, near enough.
CountingCosts default_counting_costs(std::int64_t frequency);

// Runs the job `job` of the operator's program as it would run now, on a machine of its own: the
// operator's forms (the settings, the job edits, the file names, the check boxes), the machine's
// settings and position, and the Gerber interpreter's state copied; the steps counted, not made;
// no port, no pump, and nothing of the operator's program changed.
JobEstimate estimate_job(const App& operator_app, EstimatedJob job, CountingCosts costs);

// estimate_job in its two halves, so that the counting can run away from the interface: the copy
// of the operator's program is taken where that program runs, at construction; `run` then counts
// the job on the copy, on any one thread, once. The copy shares nothing with the operator's
// program, and its machine leaves the process's signals to the program's own.
class EstimateRun {
  public:
    EstimateRun(const App& operator_app, EstimatedJob job, CountingCosts costs);
    ~EstimateRun();
    EstimateRun(const EstimateRun&) = delete;
    EstimateRun& operator=(const EstimateRun&) = delete;

    JobEstimate run();
    EstimatedJob job() const { return job_; }
    // Ends the run at its next step; from any thread. The figures are then those of a part.
    void cancel() { cancelled_ = true; }

  private:
    struct Copy;
    std::unique_ptr<Copy> copy_;
    EstimatedJob job_;
    CountingCosts costs_;
    std::atomic<bool> cancelled_ = false;
};

// "X", "Y" or "Z".
const char* axis_name(int axis);

}  // namespace mirtak
