#pragma once

#include <array>
#include <optional>

namespace mirtak {

// A switch place in mm of the axis's coordinate; empty: not placed.
using SwitchPlace = std::optional<double>;

// The limit switches of the simulated machine: the X, Y, Z negative switches and the common upper
// one (placed at `upper` on every axis, or at each axis's table travel when `upper_at_travel`).
struct SimSwitches {
    std::array<SwitchPlace, 3> negative{};
    SwitchPlace upper;
    bool upper_at_travel = false;
};

// The default switches of the console and the window: the negative ones 20 mm below the start, the
// common upper one at the table travel of each axis.
SimSwitches default_switches();

}  // namespace mirtak
