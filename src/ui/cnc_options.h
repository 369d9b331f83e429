#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_motors.h"
#include "port/port_choice.h"

namespace mirtak {

// The command line of mirtak-cnc.
struct CncOptions {
    PortChoice port = PortChoice::Auto;
    std::optional<std::uint16_t> direct_base;  // --base: a card's port for --port direct
    std::optional<std::string> dir;            // the folder of cfg.ini and rez.ini
    std::optional<std::string> port_log;       // every port access, as the console writes it
    std::optional<std::string> dxf;            // put into name_files after start-up
    std::optional<std::string> file;           // opened on the file page of its kind after start-up
    bool inline_motion = false;                // the steps made on the interface thread
    SimMotors motors{};                        // what the simulated machine's motors follow
    bool help = false;
    bool version = false;
};

struct ParsedCncOptions {
    CncOptions options;
    std::string error;
};
ParsedCncOptions parse_cnc_options(const std::vector<std::string>& args);

extern const char* const CNC_USAGE;

}  // namespace mirtak
