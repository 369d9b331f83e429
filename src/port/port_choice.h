#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirtak {

// auto: the system's own channel (ppdev on Linux, the driver on Windows) when it opens, else the
// simulated machine. direct is used only when asked for.
enum class PortChoice { Auto, Sim, Ppdev, Direct, Driver };

std::optional<PortChoice> parse_port_choice(std::string_view text);  // "auto", "sim", ...

// The base address of --base, the port the direct channel reaches besides the three standard ones:
// hexadecimal with 0x or $ ("0xE010", "$E010") or decimal, from 0x100 to 0xFFFD (the three
// registers within the I/O space). Below 0x100 are the board's own devices (the interrupt and DMA
// controllers, the timer, the keyboard controller), which a mistyped base must not write to.
// nullopt for anything else.
std::optional<std::uint16_t> parse_direct_base(std::string_view text);

// What the programs say of a --base they refuse.
inline constexpr std::string_view kDirectBaseRange =
    "an I/O address from 0x100 to 0xFFFD such as 0xE010";

}  // namespace mirtak
