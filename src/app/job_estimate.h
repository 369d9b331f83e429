#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/axis_table.h"
#include "core/machine_state.h"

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

// A point on the way through a job: once it has made `steps` steps (all axes together), `time_s`
// of its time have passed.
struct ProgressPoint {
    std::int64_t steps = 0;
    double time_s = 0;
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
    // The steps against the time, at the ends of step runs, in order: at most a thousand or so
    // points, evenly spread over the steps, so that the time a job has left can be read from the
    // steps it has made.
    std::vector<ProgressPoint> progress;
    // The error that ended the job early, as the operator would read it; empty when none did.
    std::string error;
};

}  // namespace mirtak
