#include "jobs/job_rounding.h"

#include <cmath>

#include "common/number_text.h"

namespace mirtak {

int rounding_digits(const Machine& m) {
    return parse_edit_integer(m.form.MaskEdit1.text());
}

double round_to_digits(double value, int digits) {
    const long double unit = std::pow(10.0L, static_cast<long double>(-digits));
    return static_cast<double>(std::nearbyint(static_cast<long double>(value) / unit) * unit);
}

}  // namespace mirtak
