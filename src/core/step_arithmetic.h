#pragma once

#include <cstdint>
#include <limits>

namespace mirtak {

// What `n` steps do to the numbers a counted run moves on, found without making them one by one,
// to the bit of the step-by-step count.

// The position after `n` steps of `step_mm` from `position`, each added in double as a step adds
// it: within one binade every step after the second adds the same rounded amount, so the steps
// there are taken at once; the steps that cross a binade are added one by one.
double advance_position(double position, double step_mm, std::int64_t n);

// The phase index `n` steps on from `index` in motor direction `direction`, as advanced_phase
// moves it step by step (in full-step mode from an odd index).
int phase_after(int index, int direction, bool full_step, std::int64_t n);

// The counting executor's pacing clock over steps as a map of (clock, stamp) in the max-plus
// algebra: each step sets clock' = max(clock + 2 pumps, stamp + period) + port accesses and stamp'
// = clock + pump for paired steps, max(clock + pump, stamp + period) for even ones, so that steps
// compose as matrices and n steps of one period are the n-th power, found by squaring.
struct PacingLaw {
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
    std::int64_t clock_from_clock = 0;
    std::int64_t clock_from_stamp = kNever;
    std::int64_t stamp_from_clock = kNever;
    std::int64_t stamp_from_stamp = kNever;
};

// One step's law; a period below 0 is a step that is not waited for.
PacingLaw step_law(std::int64_t period, bool even, std::int64_t pump, std::int64_t access);
// `first`, then `second`.
PacingLaw then(const PacingLaw& first, const PacingLaw& second);
// `law` `n` times over (n ≥ 0).
PacingLaw repeated(const PacingLaw& law, std::int64_t n);
// The clock and stamp moved on by `law`; a stamp of kNever is a wait never due.
void apply(const PacingLaw& law, std::int64_t& clock, std::int64_t& stamp);

}  // namespace mirtak
