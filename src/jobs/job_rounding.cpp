#include "jobs/job_rounding.h"

#include <cmath>

#include "common/platform_error.h"
#include "core/edit_number.h"
#include "core/step_count.h"

namespace mirtak {

int rounding_digits(const Machine& m) {
    const Edit& edit = m.form.MaskEdit1;
    const int digits = edit_integer(edit);
    // The edit's mask admits one digit; a text beyond it would make the rounding unit overflow
    // or vanish, so it fails like any text that is not the edit's number.
    if (digits < 0 || digits > 9) {
        throw ConversionError(edit_message(
            edit,
            quoted_text(edit.text()) + " — число знаков после запятой должно быть от 0 до 9"));
    }
    return digits;
}

double round_to_digits(double value, int digits) {
    // Dividing by 10^-digits is scaling by 10^digits, formed exactly as an integer. The unit
    // 10^-digits has no exact binary form, and a quotient by it can land beside an exact tie
    // (0.0625 at 3 digits, 0.0078125 at 6); the product of a double tie and the power is exact in
    // extended precision, so halves go to even for every digit count.
    long double scale = 1;
    for (int i = 0; i < digits; ++i) {
        scale *= 10;
    }
    const long double steps = round_whole(static_cast<long double>(value) * scale);
    return static_cast<double>(steps / scale);
}

}  // namespace mirtak
