#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/axis_table.h"

namespace mirtak {

inline constexpr int AXIS_X = 1;
inline constexpr int AXIS_Y = 2;
inline constexpr int AXIS_Z = 3;

// Coil patterns on data bits 0..3 in half-step order; odd indexes energise one coil.
inline constexpr OneBased<int, 8> phase_pattern{1, 3, 2, 6, 4, 12, 8, 9};
// Data bits 4, 5, 6: the latch lines of the X, Y, Z drivers.
inline constexpr AxisTable<int> latch_mask{16, 32, 64};
// Data bit 7: the spindle output, kept in every byte written while the spindle runs.
inline constexpr int spindle_bit = 128;

// The machine variables every part of the program reads and writes, alive for the whole run.
struct MachineState {
    // The program's belief of where the tool is, in mm; (0, 0, 0) wherever it stands at start.
    double pos_x = 0;
    double pos_y = 0;
    double pos_z = 0;

    // Geometry, from cfg.ini.
    AxisTable<double> steps_per_mm{0, 0, 0};
    std::int32_t table_x = 0;
    std::int32_t table_y = 0;
    std::int32_t table_z = 0;
    AxisTable<double> backlash_mm{0, 0, 0};
    std::int32_t table_scale = 0;  // pixels per mm on the work table bitmap

    // Job parameters, from the job edits when a job starts.
    double work_speed = 0;
    double rapid_speed = 0;
    double z_work_speed = 0;
    double z_rapid_speed = 0;
    double travel_height = 0;
    double drill_depth = 0;

    // Motor outputs.
    AxisTable<int> phase_index{1, 1, 1};
    AxisTable<int> step_mask{1, 2, 4};
    AxisTable<int> dir_mask{8, 16, 32};
    AxisTable<int> last_dir{1, 1, 1};
    int spindle_bits = 0;  // 0 or 128
    int last_output = 0;   // pattern part of the last step byte

    // Pacing and stop.
    std::int64_t last_step_stamp = 0;
    // Atomic: a motion thread that makes the steps reads it at every step while the handlers that
    // set it run on the interface thread.
    std::atomic<bool> stop_flag = false;
    // Set while the continue question waits for its answer: the motion holds before its next step,
    // as the inline loop does by pumping the question inside its wait. Read by a motion thread.
    std::atomic<bool> motion_held = false;

    // Set while a job started by "Рисовать" or "Сверлить" runs.
    bool job_running = false;
    // The line of the job file whose entity or command the job carries out (counted from 1).
    std::size_t job_line = 0;
    // The program is to end: what runs stops, and a stopped job raises no tool on its way out.
    bool closing = false;

    // How deep the guarded handlers are nested, and whether the handler that is running at the
    // top has told the operator of a failed status read or a failed write already: a failing port
    // fails at every step, and one message per handler says all there is to say.
    int handler_depth = 0;
    bool read_failure_told = false;
    bool write_failure_told = false;
    // Set by the first failed port access the operator was told of, and kept for the whole run:
    // the console reports such a run as failed.
    bool port_failed = false;

    // The Z of the previous position refresh; chooses the pen of the next trace segment.
    double trace_prev_z = 0;
    // Where the coordinates were last set rather than moved to (zeroing, new values, the drilling
    // job's reset), until the next refresh: its trace segment starts there, as no motion joins
    // the old position to the new one.
    struct TraceRestart {
        bool pending = false;
        double x = 0;
        double y = 0;
    } trace_restart;

    // The coordinates were set, the tool did not move.
    void coordinates_set() { trace_restart = {true, pos_x, pos_y}; }

    double& pos(int axis) { return axis == AXIS_X ? pos_x : axis == AXIS_Y ? pos_y : pos_z; }
    double pos(int axis) const { return axis == AXIS_X ? pos_x : axis == AXIS_Y ? pos_y : pos_z; }
};

}  // namespace mirtak
