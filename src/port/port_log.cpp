#include "port/port_log.h"

#include <cstdio>

namespace mirtak {

std::string port_log_line(std::int64_t ns, const PortAccess& access) {
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%lld %c %02X %02X\n", static_cast<long long>(ns),
                      access.write ? 'W' : 'R', access.address, access.value);
    return std::string(line, static_cast<std::size_t>(n));
}

}  // namespace mirtak
