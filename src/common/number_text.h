#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirtak {

// The decimal separator of the process's numeric locale (LC_NUMERIC), read at every call, so the
// numbers shown and written follow the operator's number format: ',' in the Russian locale, '.' in
// the C locale.
char locale_decimal_separator();

// Reads a decimal number as the edits do: blanks around it ignored, an optional sign, digits with
// at most one `separator`, an optional exponent (E or e, optional sign, digits). The value is
// rounded to four fraction digits, halves to even, exactly from its digits (never through a binary
// double first), and then returned as a double. Anything else, the empty text included, or a
// value beyond the fixed-point range (about ±9.2e14), throws ConversionError with a Russian
// message.
double parse_fixed4(std::string_view text, char separator);

// Reads a decimal number by the same text rules as parse_fixed4 but at the full precision of a
// double (the platform's float reader, used for the floats of cfg.ini).
double parse_float(std::string_view text, char separator);

// "The number in the edit": parse_fixed4 with '.' and ',' alike as the separator, so an edit
// takes a number typed in either form under any locale (two separators are still refused).
double parse_edit_number(std::string_view text);

// A float of a settings file: parse_float with '.' and ',' alike as the separator, so a file
// written under one locale reads the same under another.
double parse_settings_float(std::string_view text);

// Reads a whole decimal integer as the integer edits do (blanks around ignored, optional sign,
// digits only, 32-bit range); anything else throws ConversionError.
std::int32_t parse_edit_integer(std::string_view text);

// The general float-to-text form: up to 15 significant digits, no trailing zeros, no separator for
// whole numbers, exponent form (like 1E-6 or 1,5E20) only for very small or very large values.
std::string format_general(double value, char separator);

// The four-decimal display form: the value rounded to four places (halves to even), trailing zeros
// dropped, no separator for whole numbers, never "-0".
std::string format_fixed4(double value, char separator);

// Numbers for files that other programs read (JSON, SVG), with '.' whatever the locale: with
// `digits` fraction digits (a value that rounds to zero is written unsigned), and the shortest
// text that reads back as the same double.
std::string format_point_fixed(double value, int digits);
std::string format_point_exact(double value);

// Every '.' turned into ',' / every ',' turned into '.'; nothing else changed.
std::string dot_to_comma(std::string_view text);
std::string comma_to_dot(std::string_view text);

}  // namespace mirtak
