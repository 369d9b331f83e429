/*
 * Turns the figures of a job estimate into the Russian text of the preview window's title. The
 * caption is built left to right: time, then length or holes, then either the spindle's time or
 * the table warning. An estimate with an error returns before any figure is read.
 */
#include "app/estimate_caption.h"

#include <cmath>
#include <cstdint>

#include "common/number_text.h"

namespace mirtak {

namespace {

constexpr double kMmPerMetre = 1000;

// Below a metre in whole millimetres, from a metre on in metres to one decimal place.
std::string length_text(double mm) {
    // The unit is chosen before rounding, so 999.7 mm reads "1000 мм", while 3240 mm becomes 32
    // tenths, then 3.2 m.
    if (mm < kMmPerMetre) {
        return std::to_string(static_cast<std::int64_t>(std::nearbyint(mm))) + " мм";
    }
    const double tenths = std::nearbyint(mm / (kMmPerMetre / 10));
    return format_fixed4(tenths / 10, locale_decimal_separator()) + " м";
}

}  // namespace

std::string table_exit_text(const TableExit& exit) {
    return "Выход за пределы стола: строка " + std::to_string(exit.line) + ", " +
           axis_name(exit.axis) + "=" + format_fixed4(exit.value, locale_decimal_separator());
}

std::string duration_text(double seconds) {
    // Rounding once, before the split, keeps the parts consistent: 59.6 s becomes 60 and reads "1
    // мин 0 с", never "60 с". Negative times count as zero.
    const auto whole = static_cast<std::int64_t>(std::nearbyint(std::max(seconds, 0.0)));
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t rest = whole % 60;
    if (hours > 0) {
        // Seconds are dropped, not rounded in: 7559 s gives "2 ч 5 мин".
        return std::to_string(hours) + " ч " + std::to_string(minutes) + " мин";
    }
    if (minutes > 0) {
        return std::to_string(minutes) + " мин " + std::to_string(rest) + " с";
    }
    return std::to_string(rest) + " с";
}

std::string preview_caption(const JobEstimate& estimate, EstimatedJob job) {
    std::string caption = kPreviewCaption;
    if (!estimate.error.empty()) {
        return caption;
    }
    caption += " — " + duration_text(estimate.time_s) + ", ";
    caption += job == EstimatedJob::draw ? length_text(estimate.work_mm)
                                         : "отверстий: " + std::to_string(estimate.holes);
    // The spindle's time only where the title has room for it: not beside the table warning.
    if (estimate.spindle_s >= 1 && !estimate.first_exit) {
        caption += ", шпиндель " + duration_text(estimate.spindle_s);
    }
    if (const auto& exit = estimate.first_exit) {
        caption += " — " + table_exit_text(*exit);
    }
    return caption;
}

}  // namespace mirtak
