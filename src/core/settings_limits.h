#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirtak {

// Why the machine cannot work with a setting of cfg.ini or of the settings tab; empty when it can.
// A table size must be above 0. Steps per mm may be negative (the motor turns the other way) but
// at least 1 in size: every manual move and every STOP ends in one X step period at the release's
// 0.6 mm/s, and below one step per mm that wait passes 3 s (a ten-thousandth of a step per mm
// waits 30 000 s, while a 10 mm jog makes no step at all); and a move of the table's whole length
// must stay below 2^31 steps (the step counts are 32-bit). A backlash is not negative and not
// larger than the table. A pin key names a data line 1..8, and a switch is 0 or 1.
std::string table_size_fault(std::int32_t mm);
std::string steps_per_mm_fault(double steps_per_mm, std::int32_t table_mm);
std::string backlash_fault(double backlash_mm, std::int32_t table_mm);
// A ramp's start speed and acceleration are finite and not negative; its maximum speed too, and
// with an acceleration above 0 not below the start speed, which the ramp would have to fall to.
std::string ramp_value_fault(double value);
std::string max_speed_fault(double max_speed, double start_speed, double acceleration);
std::string pin_line_fault(std::int32_t line);
std::string switch_fault(std::int32_t value);

// What a setting whose text does not read is, as the operator is told.
inline constexpr std::string_view kNotANumber = "это не число";
inline constexpr std::string_view kNotAWholeNumber = "это не целое число";

// What takes the place of a refused setting.
enum class Replacement {
    previous,     // the value in effect stays
    key_default,  // the key's default, when nothing usable is in effect yet
};

// The operator's message of a refused setting, naming its key and quoting its text:
// "Значение itx = «0» не принято: <reason>. Оставлено прежнее." (or "Взято значение по
// умолчанию.").
std::string refusal_message(std::string_view key, std::string_view text, std::string_view reason,
                            Replacement replacement);

}  // namespace mirtak
