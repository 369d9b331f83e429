/*
 * Reads values of the --sim-motor option into motor limits per axis and words the lost steps.
 * add_sim_motor() takes off an optional axis prefix, splits the rest at commas, turns each field
 * into a number and checks the limits against each other. It writes to `motors` only after the
 * last check, so a refused value leaves the earlier ones as they were.
 */
#include "app/sim_motors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/machine_state.h"
#include "port/simulated_machine.h"

namespace mirtak {

namespace {

constexpr const char* kSyntax =
    "--sim-motor takes START,ACCEL,MAX (mm/s, mm/s², mm/s) or X=, Y= or Z= before them";

// The number must use up the whole text, so "5mm" and " 5" are refused. from_chars ignores the
// locale and accepts "inf" and "nan", hence the separate test for a finite value.
std::optional<double> plain_number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Empty parts are kept: "5,,9" gives three fields and is refused for its empty middle one, not for
// its count.
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

bool any_motor_modelled(const SimMotors& motors) {
    return std::any_of(motors.begin(), motors.end(),
                       [](const std::optional<MotorLimits>& limits) { return limits.has_value(); });
}

std::string add_sim_motor(const std::string& text, SimMotors& motors) {
    std::string limits_text = text;
    int only_axis = 0;
    // "Y=5,100,40" leaves "5,100,40" as the limits and sets only Y; without a prefix only_axis
    // stays 0, which means every axis.
    if (const std::size_t eq = text.find('='); eq != std::string::npos) {
        const std::string axis = text.substr(0, eq);
        only_axis = axis == "X" || axis == "x"   ? AXIS_X
                    : axis == "Y" || axis == "y" ? AXIS_Y
                    : axis == "Z" || axis == "z" ? AXIS_Z
                                                 : 0;
        if (only_axis == 0) {
            return std::string(kSyntax) + ", not " + text + " (no axis " + axis + ")";
        }
        limits_text = text.substr(eq + 1);
    }
    const std::vector<std::string> fields = fields_of(limits_text);
    if (fields.size() != 3) {
        return std::string(kSyntax) + ", not " + text;
    }
    std::array<double, 3> values{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> value = plain_number(fields[i]);
        if (!value) {
            return std::string(kSyntax) + ", not " + text + " (" + fields[i] + " is no number)";
        }
        values[i] = *value;
    }
    const MotorLimits limits{values[0], values[1], values[2]};
    // NaN would slip through these comparisons, but plain_number() has already refused it.
    if (limits.start_mm_s <= 0 || limits.accel_mm_s2 <= 0) {
        return "--sim-motor: the start speed and the acceleration must be above 0, not " + text;
    }
    if (limits.max_mm_s < limits.start_mm_s) {
        return "--sim-motor: the maximum speed must be at least the start speed, not " + text;
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        if (only_axis == 0 || only_axis == axis) {
            motors[static_cast<std::size_t>(axis - 1)] = limits;
        }
    }
    return {};
}

std::string lost_steps_text(const SimulatedMachine& sim) {
    return "X=" + std::to_string(sim.lost_steps(AXIS_X)) +
           " Y=" + std::to_string(sim.lost_steps(AXIS_Y)) +
           " Z=" + std::to_string(sim.lost_steps(AXIS_Z));
}

}  // namespace mirtak
