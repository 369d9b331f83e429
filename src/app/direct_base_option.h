#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "port/port_choice.h"

namespace mirtak {

// The `--base` of `line` (the last one given) into `base`, for the channel `port` that the line
// chose: the fault as both programs word it ("--base takes …, not x", "--base is for --port
// direct"), empty when there is none.
std::string read_direct_base(const CommandLine& line, PortChoice port,
                             std::optional<std::uint16_t>& base);

}  // namespace mirtak
