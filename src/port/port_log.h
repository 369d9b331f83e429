#pragma once

#include <cstdint>
#include <string>

#include "port/lpt_port_connection.h"

namespace mirtak {

// One line of the port log that the console and the window write for an operator checking the
// wiring: `<ns since start> <R|W> <address byte> <value>`, both bytes in two hex digits.
std::string port_log_line(std::int64_t ns, const PortAccess& access);

}  // namespace mirtak
