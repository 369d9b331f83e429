#include "jobs/job_rounding.h"

#include <cmath>

#include "common/number_text.h"
#include "common/platform_error.h"

namespace mirtak {

int rounding_digits(const Machine& m) {
    const std::string& text = m.form.MaskEdit1.text();
    const int digits = parse_edit_integer(text);
    // The edit's mask admits one digit; a text beyond it would make the rounding unit overflow
    // or vanish, so it fails like any text that is not the edit's number.
    if (digits < 0 || digits > 9) {
        throw ConversionError("«" + text + "» — число знаков после запятой должно быть от 0 до 9");
    }
    return digits;
}

double round_to_digits(double value, int digits) {
    const long double unit = std::pow(10.0L, static_cast<long double>(-digits));
    return static_cast<double>(std::nearbyint(static_cast<long double>(value) / unit) * unit);
}

}  // namespace mirtak
