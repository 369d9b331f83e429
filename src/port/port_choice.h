#pragma once

#include <optional>
#include <string_view>

namespace mirtak {

// auto: the system's own channel (ppdev on Linux, the driver on Windows) when it opens, else the
// simulated machine. direct is used only when asked for.
enum class PortChoice { Auto, Sim, Ppdev, Direct, Driver };

std::optional<PortChoice> parse_port_choice(std::string_view text);  // "auto", "sim", ...

}  // namespace mirtak
