/*
 * Turns two pieces of option text, a channel name and a base address, into typed values, giving
 * nullopt for whatever does not match in full.
 */
#include "port/port_choice.h"

#include <charconv>
#include <system_error>

namespace mirtak {

std::optional<PortChoice> parse_port_choice(std::string_view text) {
    if (text == "auto") {
        return PortChoice::Auto;
    }
    if (text == "sim") {
        return PortChoice::Sim;
    }
    if (text == "ppdev") {
        return PortChoice::Ppdev;
    }
    if (text == "direct") {
        return PortChoice::Direct;
    }
    if (text == "driver") {
        return PortChoice::Driver;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> parse_direct_base(std::string_view text) {
    int radix = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.starts_with("$")) {
        text.remove_prefix(1);
        radix = 16;
    }
    unsigned long value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value, radix);
    // A bare "0x" or "$" leaves nothing to convert, and "0x378h" stops before the h, so both are
    // refused. So is "99", decimal and below 0x100, while "888" gives 0x378.
    if (text.empty() || ec != std::errc{} || end != last || value < 0x100 || value > 0xFFFD) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace mirtak
