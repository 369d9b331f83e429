/*
 * Shows a job's start and end on the status bar's job panel. The tick returned at the start must
 * be handed back at the end, where the difference becomes the duration.
 */
#include "app/job_status.h"

#include <cmath>

namespace mirtak {

namespace {

std::string two_digits(std::int64_t n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

std::string job_duration_text(std::int64_t ticks, std::int64_t frequency) {
    const long double seconds = static_cast<long double>(ticks) / frequency;
    // Negative spans count as zero, and rounding comes before the split, so no field can reach 60:
    // 3725.4 s becomes 3725 and reads 1:02:05, while 65 s reads 1:05.
    const auto total = static_cast<std::int64_t>(std::nearbyint(seconds < 0 ? 0 : seconds));
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total / 60 % 60;
    const std::string rest = two_digits(total % 60);
    if (hours == 0) {
        return std::to_string(minutes) + ":" + rest;
    }
    return std::to_string(hours) + ":" + two_digits(minutes) + ":" + rest;
}

std::int64_t show_job_started(Machine& m) {
    m.form.StatusBar1.set_panel(kJobStatusPanel, "");
    return m.host.now();
}

void show_job_finished(Machine& m, std::int64_t started) {
    m.form.StatusBar1.set_panel(
        kJobStatusPanel, "готово " + job_duration_text(m.host.now() - started, m.host.frequency()));
    m.host.beep();
}

}  // namespace mirtak
