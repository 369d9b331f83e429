#pragma once

#include <istream>

#include "import/drill_format.h"

namespace mirtak {

// What a drill file says of its format and what its numbers show, from one pass before it is
// read.
struct ExcellonSurvey {
    DrillStatement stated;
    // Whole-number coordinates are there, which the format's zeros and digits place.
    bool whole_numbers = false;
    // A whole number of two digits or more begins with 0: the writer keeps the leading zeros.
    bool leading_zero = false;
    // The fewest and the most digits in a whole number.
    int shortest = 0;
    int longest = 0;
    // The drill run reads the file as it is meant: the jobs' own form, METRIC alone (or no units
    // and no tool sizes, a bare list of holes), whole numbers, nothing but holes.
    bool job_dialect = true;
};

ExcellonSurvey survey_excellon(std::istream& in);

}  // namespace mirtak
