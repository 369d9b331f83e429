#pragma once

#include <string_view>

namespace mirtak {

// A DXF value text as a number: every '.' read as ',', then a four-decimal fixed-point number with
// ',' as the separator (so both serve as the decimal point; sign, exponent and blanks around are
// accepted). Throws ConversionError for anything else, the empty text included.
double dxf_number(std::string_view text);

}  // namespace mirtak
