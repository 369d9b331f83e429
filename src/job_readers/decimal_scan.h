#pragma once

#include <cstddef>
#include <string_view>

namespace mirtak {

// The length of the longest decimal number at the start of `text`, as the platform's decimal
// reader takes it: optional blanks and sign, digits with at most one '.', digits, and an exponent
// (E or e, optional sign, at least one digit). 0 when no number starts there. An exponent letter
// without digits is not part of the number.
std::size_t decimal_prefix_length(std::string_view text);

// The value of a text that decimal_prefix_length accepted whole ('.' as the decimal point).
// Throws ConversionError when the value is beyond a double.
double decimal_value(std::string_view number);

}  // namespace mirtak
