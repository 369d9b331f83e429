/*
 * Checks each --base value in the order given, so a bad one is a fault even when a later one is
 * good.
 */
#include "app/direct_base_option.h"

namespace mirtak {

std::string read_direct_base(const CommandLine& line, PortChoice port,
                             std::optional<std::uint16_t>& base) {
    for (const std::string& value : line.values("base")) {
        base = parse_direct_base(value);
        if (!base) {
            return "--base takes " + std::string(kDirectBaseRange) + ", not " + value;
        }
    }
    // Tested after the loop, so a malformed value is reported before a wrong port.
    if (base && port != PortChoice::Direct) {
        return "--base is for --port direct";
    }
    return {};
}

}  // namespace mirtak
