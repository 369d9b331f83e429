#pragma once

#include <cstdint>

namespace mirtak {

// Address byte: high nibble selects the port, low three bits the register.
inline constexpr std::uint8_t LPT_SEL_1 = 0x10;  // port at $3BC
inline constexpr std::uint8_t LPT_SEL_2 = 0x20;  // port at $378
inline constexpr std::uint8_t LPT_SEL_3 = 0x30;  // port at $278

inline constexpr std::uint8_t LPT_DATA = 0;     // output pins 2..9 = bits 0..7
inline constexpr std::uint8_t LPT_STATUS = 1;   // input pins
inline constexpr std::uint8_t LPT_CONTROL = 2;  // control register

// Data bits 4, 5 and 6: the lines whose pulse latches bits 0..3 into the X, Y and Z phase drivers.
inline constexpr std::uint8_t DATA_LATCH_LINES = 0x70;

inline constexpr std::uint8_t STATUS_SELECT = 0x10;     // bit 4, pin 13
inline constexpr std::uint8_t STATUS_PAPER_END = 0x20;  // bit 5, pin 12
inline constexpr std::uint8_t STATUS_ACK = 0x40;        // bit 6, pin 10
inline constexpr std::uint8_t STATUS_BUSY = 0x80;       // bit 7, pin 11, read inverted

inline constexpr std::uint16_t LPT_BASE_1 = 0x3BC;
inline constexpr std::uint16_t LPT_BASE_2 = 0x378;
inline constexpr std::uint16_t LPT_BASE_3 = 0x278;

// Base address the high nibble of an address byte selects: 1 = $3BC, 2 = $378, anything else $278.
std::uint16_t base_for_address(std::uint8_t address);

}  // namespace mirtak
