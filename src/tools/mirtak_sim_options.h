#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_motors.h"
#include "app/sim_switches.h"
#include "port/port_choice.h"

namespace mirtak {

// The keys the console names rather than types: `key Enter` and `key Esc`.
inline constexpr char kEnterKey = '\r';
inline constexpr char kEscKey = '\x1b';

// One operator action of the console.
struct SimAction {
    enum class Kind { Click, Key, Answer, Wait };
    Kind kind = Kind::Click;
    std::string control;  // Click
    char key = 0;         // Key
    bool yes = true;      // Answer
    long long ms = 0;     // Wait
};

struct SimOptions {
    bool help = false;     // print the usage and exit
    bool version = false;  // print the version and exit
    std::optional<std::string> dir;
    PortChoice port = PortChoice::Auto;
    std::optional<std::uint16_t> direct_base;  // --base: a card's port for --port direct
    bool real_time = false;
    std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE in order
    bool import = false;    // the files the settings name imported where they need it
    bool estimate = false;  // the job buttons' jobs counted, not run
    std::optional<std::string> port_log;
    std::optional<std::string> trace;
    std::optional<std::string> preview;  // the preview window's picture, written at the end
    // What the simulated machine measured, and the path it made, written at the end.
    std::optional<std::string> report;
    std::optional<std::string> machine_path;
    std::optional<SimSwitches> switches;
    SimMotors motors{};
    std::vector<SimAction> actions;
};

// The command line; an error text for a bad one.
struct ParsedOptions {
    SimOptions options;
    std::string error;
};
ParsedOptions parse_sim_options(const std::vector<std::string>& args);

extern const char* const SIM_USAGE;

}  // namespace mirtak
