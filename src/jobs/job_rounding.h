#pragma once

#include "core/machine.h"

namespace mirtak {

// The digit in MaskEdit1: how many decimal places the DXF jobs round every number of an entity
// to. Read for each entity, so a change during a job takes effect at the next entity.
int rounding_digits(const Machine& m);

// `value` divided by 10 to the power -digits, rounded to the nearest integer (halves to even) and
// multiplied back, in extended precision.
double round_to_digits(double value, int digits);

}  // namespace mirtak
