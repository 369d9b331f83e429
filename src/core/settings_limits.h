#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirtak {

// Settings of cfg.ini with which the machine would misbehave, as the operator is told of their
// refusal (naming the key); empty when the value can be used. A table size must be above 0; steps
// per mm must not be 0, and a move of the table's whole length must stay below 2^31 steps (the
// step counts are 32-bit); a backlash must not be larger than the table.
std::string table_size_refusal(std::string_view key, std::int32_t mm);
std::string steps_per_mm_refusal(std::string_view key, double steps_per_mm, std::int32_t table_mm);
std::string backlash_refusal(std::string_view key, double backlash_mm, std::int32_t table_mm);

}  // namespace mirtak
