/*
 * Checks single settings against what the step arithmetic and the table allow. An empty string
 * means the value is usable; otherwise refusal builds the operator's message from the key, the
 * value and the reason.
 */
#include "core/settings_limits.h"

#include <cmath>

#include "common/number_text.h"

namespace mirtak {

namespace {

std::string refusal(std::string_view key, const std::string& value, std::string_view reason) {
    return "Значение " + std::string(key) + " = " + value + " не принято: " + std::string(reason) +
           ". Оставлено прежнее.";
}

std::string number(double value) {
    return format_general(value, locale_decimal_separator());
}

}  // namespace

std::string table_size_refusal(std::string_view key, std::int32_t mm) {
    if (mm > 0) {
        return {};
    }
    return refusal(key, std::to_string(mm), "размер стола должен быть больше нуля");
}

std::string steps_per_mm_refusal(std::string_view key, double steps_per_mm, std::int32_t table_mm) {
    // The sign is dropped, so a negative steps-per-mm value is accepted. At 400 steps per mm a 300
    // mm table gives 120000 steps, far below the limit.
    const long double whole_table = std::fabs(static_cast<long double>(steps_per_mm)) * table_mm;
    if (std::isfinite(steps_per_mm) && steps_per_mm != 0 && whole_table < 2147483648.0L) {
        return {};
    }
    return refusal(key, number(steps_per_mm),
                   "число шагов на мм не может быть 0, а ход по всему столу должен быть меньше "
                   "2147483648 шагов");
}

std::string backlash_refusal(std::string_view key, double backlash_mm, std::int32_t table_mm) {
    // The bound is inclusive and ignores the sign: on a 300 mm table -300 passes and 300.5 is
    // refused.
    if (std::isfinite(backlash_mm) && std::fabs(backlash_mm) <= table_mm) {
        return {};
    }
    return refusal(key, number(backlash_mm), "люфт больше размера стола");
}

}  // namespace mirtak
