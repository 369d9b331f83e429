/*
 * Checks settings one at a time against the ranges that motion can work with, and words the
 * refusal. Each check returns an empty string for a usable value and otherwise a reason, which
 * refusal_message can place after the key and quoted text. The checks keep no state and take a
 * table size, start speed or acceleration passed for comparison as it is, without checking it.
 */
#include "core/settings_limits.h"

#include <cmath>

#include "common/platform_error.h"

namespace mirtak {

namespace {

// The release's pacing speed and the longest step period accepted at it: the release waits
// 1.8 / (|steps per mm| x 0.6) s, so at least 1 step per mm keeps it within 3 s.
constexpr long double kSmallestStepsPerMm = 1;
// 2^31, one more than the largest 32-bit count, so reaching it is already refused.
constexpr long double kLargestWholeTableSteps = 2147483648.0L;

}  // namespace

std::string table_size_fault(std::int32_t mm) {
    return mm > 0 ? std::string() : "размер стола должен быть больше нуля";
}

std::string steps_per_mm_fault(double steps_per_mm, std::int32_t table_mm) {
    // A NaN compares false with everything and would slip through both range tests below.
    if (!std::isfinite(steps_per_mm)) {
        return std::string(kNotANumber);
    }
    const long double size = std::fabs(static_cast<long double>(steps_per_mm));
    if (size < kSmallestStepsPerMm) {
        return "число шагов на мм должно быть по модулю не меньше 1: иначе шаг на скорости "
               "0,6 мм/с ждёт дольше 3 с, а короткий ход не делает ни одного шага";
    }
    // At 1048576 steps per mm a 2048 mm table gives exactly 2147483648 and is refused, while 2047
    // mm passes.
    if (size * table_mm >= kLargestWholeTableSteps) {
        return "ход по всему столу должен быть меньше 2147483648 шагов";
    }
    return {};
}

std::string backlash_fault(double backlash_mm, std::int32_t table_mm) {
    if (!std::isfinite(backlash_mm)) {
        return std::string(kNotANumber);
    }
    if (backlash_mm < 0) {
        return "люфт не может быть отрицательным";
    }
    // A backlash equal to the table size is still accepted.
    return backlash_mm <= table_mm ? std::string() : "люфт больше размера стола";
}

std::string ramp_value_fault(double value) {
    if (!std::isfinite(value)) {
        return std::string(kNotANumber);
    }
    return value >= 0 ? std::string() : "значение не может быть отрицательным";
}

std::string max_speed_fault(double max_speed, double start_speed, double acceleration) {
    if (std::string fault = ramp_value_fault(max_speed); !fault.empty()) {
        return fault;
    }
    // Start speed 10 with maximum 5 is refused at acceleration 1 but accepted at 0, where no ramp
    // runs.
    return acceleration > 0 && max_speed < start_speed
               ? "при ускорении больше нуля максимальная скорость не может быть меньше начальной"
               : std::string();
}

std::string pin_line_fault(std::int32_t line) {
    return line >= 1 && line <= 8 ? std::string() : "номер линии данных должен быть от 1 до 8";
}

std::string switch_fault(std::int32_t value) {
    return value == 0 || value == 1 ? std::string() : "допустимы только 0 и 1";
}

std::string refusal_message(std::string_view key, std::string_view text, std::string_view reason,
                            Replacement replacement) {
    return "Значение " + std::string(key) + " = " + quoted_text(text) +
           " не принято: " + std::string(reason) +
           (replacement == Replacement::previous ? ". Оставлено прежнее."
                                                 : ". Взято значение по умолчанию.");
}

}  // namespace mirtak
