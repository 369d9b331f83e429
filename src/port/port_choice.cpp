/*
 * Maps the exact lower-case word for a channel choice to its PortChoice; other text, such as
 * "Auto" or an empty string, gives nullopt.
 */
#include "port/port_choice.h"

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

}  // namespace mirtak
