#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/axis_table.h"
#include "core/machine_state.h"

namespace mirtak {

class SimulatedMachine;

// A stretch of the machine's path in the plane with the tool at one side of the travel height and
// one gearing: the motor positions (motor units) of its start, then its straight runs of steps as
// SVG's relative moves ("h3v-1h2": consecutive steps of one axis in one direction make one run).
// A point's coordinate in mm is offset + units × mm_per_unit, axis by axis.
struct PathStretch {
    bool work = false;
    std::int64_t start_x = 0;
    std::int64_t start_y = 0;
    double offset_x = 0;
    double offset_y = 0;
    double mm_per_unit_x = 1;
    double mm_per_unit_y = 1;
    std::string runs;
};

// What the simulated machine did, as the console reports it.
struct MeasuredMotion {
    AxisTable<std::int64_t> steps{0, 0, 0};
    AxisTable<std::int64_t> faults{0, 0, 0};
    // The steps the motors lost, while they are modelled.
    std::optional<AxisTable<std::int64_t>> lost;
    // Length in the plane with the tool below the travel height and above it, each straight stretch
    // of steps measured as the line it follows (within a step and a half of each step).
    double work_mm = 0;
    double travel_mm = 0;
    std::int64_t lifts = 0;
    std::int64_t plunges = 0;
    // Each switch going from free to pressed: X-, Y-, Z- and the common "max".
    AxisTable<std::int64_t> switch_trips{0, 0, 0};
    std::int64_t max_switch_trips = 0;
    std::int64_t spindle_switchings = 0;
    double spindle_on_s = 0;
    // From the first step to the last, in seconds of the console's clock.
    double motion_s = 0;
    // The extent of the path in mm, the start included.
    AxisTable<double> low{0, 0, 0};
    AxisTable<double> high{0, 0, 0};
};

// The motion of the simulated machine, decoded from its motors after every port access: each step
// of each motor, whether the tool was below the travel height (judged as the estimate judges it,
// to a tenth of a mm), the switches, the spindle. Starts where the machine stands at construction,
// in the machine's coordinates.
class MachineMotion {
  public:
    MachineMotion(const SimulatedMachine& sim, const MachineState& s, std::int64_t now_ns);

    // After each port access, with the console's clock; the machine must still be there.
    void after_access(const MachineState& s, std::int64_t now_ns);

    // The figures up to the last access (also once the machine has gone).
    MeasuredMotion measured() const;
    // The path in order, once the motion has ended (its last run is closed here).
    const std::vector<PathStretch>& finished_path();

  private:
    void step(const MachineState& s, int axis, std::int64_t delta);
    void plane_step(bool work, int axis, std::int64_t delta);
    void regear(int axis, double units_per_mm);
    double mm(int axis) const;
    void close_run();
    void measure_line_to(bool work, double x, double y);
    void close_line();

    const SimulatedMachine& sim_;
    MeasuredMotion start_;  // the machine's own counts at construction
    MeasuredMotion m_;
    AxisTable<std::int64_t> position_{0, 0, 0};
    AxisTable<double> units_per_mm_{1, 1, 1};
    // mm of each axis at anchor_position_: re-anchored when the gearing changes.
    AxisTable<double> anchor_mm_{0, 0, 0};
    AxisTable<std::int64_t> anchor_position_{0, 0, 0};
    std::uint8_t status_ = 0;
    bool spindle_ = false;
    std::int64_t last_access_ns_ = 0;
    std::optional<std::int64_t> first_step_ns_;
    std::int64_t last_step_ns_ = 0;

    std::vector<PathStretch> path_;
    bool stretch_open_ = false;
    // The run being collected in the open stretch: its axis (0: none) and its length in units.
    int run_axis_ = 0;
    std::int64_t run_units_ = 0;

    // The straight line being measured: its start, its last point, its tolerance (a step and a
    // half of its longest step), and
    // the directions (radians, relative to the first one) that keep every point of it within the
    // tolerance of the line.
    struct Line {
        bool open = false;
        bool work = false;
        double x0 = 0, y0 = 0, x = 0, y = 0;
        double tolerance = 0;
        bool aimed = false;
        double aim = 0, low = 0, high = 0;
    };
    Line line_;
};

}  // namespace mirtak
