#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// What the machine is and where it stands: its settings, the job's parameters, the position and
// what the motors were last given. A copy of these is the machine as it stands, without a run in
// progress (the estimate counts a job on one); compared whole, so that no field is left out.
struct MachineCondition {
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
    // The ramps of each axis, from cfg.ini: the speed its motor starts and stops at without a
    // ramp and the highest it may reach, mm/s, and the acceleration between them, mm/s². An
    // acceleration of 0 keeps the constant-speed motion of the moves.
    AxisTable<double> start_speed{2, 2, 2};
    AxisTable<double> acceleration{0, 0, 0};
    AxisTable<double> max_speed{20, 20, 20};
    std::int32_t table_scale = 0;  // pixels per mm on the work table bitmap
    // cfg.ini could not be read (missing, no regular file, unreadable): the geometry is the
    // settings tab's own, which no machine was measured for, and no motion runs until the file
    // has been read ("Применить/сохранить" reads it again).
    bool settings_unread = false;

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

    // The Z of the previous position refresh; chooses the pen of the next trace segment.
    double trace_prev_z = 0;

    bool operator==(const MachineCondition&) const = default;

    double& pos(int axis) { return axis == AXIS_X ? pos_x : axis == AXIS_Y ? pos_y : pos_z; }
    double pos(int axis) const { return axis == AXIS_X ? pos_x : axis == AXIS_Y ? pos_y : pos_z; }
};

// The machine variables every part of the program reads and writes, alive for the whole run: the
// machine's condition and the state of the run in progress.
struct MachineState : MachineCondition {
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
    // Set while a G-code line typed on the manual tab runs: a limit switch ends it as it ends a
    // job.
    bool typed_line_running = false;
    // The line of the job file whose entity or command the job carries out (counted from 1).
    std::size_t job_line = 0;
    // The program is to end: what runs stops, and a stopped job raises no tool on its way out.
    bool closing = false;

    // What stopped the motion when neither the operator (STOP, a "no" answer) nor a signal that
    // ends the program did: a SIGTSTP (Ctrl-Z), or a limit switch that refused a step of a job.
    // Set where the stop happens, the first cause kept (stopped_by); cleared when a job starts.
    struct StopCause {
        enum class Kind { none, suspension, limit_switch };
        Kind kind = Kind::none;
        // A limit switch: its name as the status bar shows it ("kX", "kY", "kZ", "max"), and the
        // line of the job file the job was carrying out (0 before its first entity or command).
        std::string_view switch_name;
        std::size_t line = 0;
    } stop_cause;

    void stopped_by(const StopCause& cause) {
        if (stop_cause.kind == StopCause::Kind::none) {
            stop_cause = cause;
        }
    }

    // How deep the guarded handlers are nested, and whether the handler that is running at the
    // top has told the operator of a failed status read, a failed write or unread settings
    // already: a failing port fails at every step, and one message per handler says all there is
    // to say.
    int handler_depth = 0;
    bool read_failure_told = false;
    bool write_failure_told = false;
    bool settings_unread_told = false;
    // Set by the first failed port access the operator was told of, and kept for the whole run:
    // the console reports such a run as failed.
    bool port_failed = false;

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
};

}  // namespace mirtak
