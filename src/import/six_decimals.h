#pragma once

namespace mirtak {

// The longest text six_decimals writes.
inline constexpr int kSixDecimalsLongest = 21;

// `value` as the drawing writer writes a number: rounded to six decimals as std::to_chars with
// std::chars_format::fixed and precision 6 rounds it (to the nearest of the exact binary value,
// ties to even), its trailing zeros dropped but one ("12.0", "0.5"), and written "0.0" without a
// sign when it rounds to zero. Exact in 64- and 128-bit integers, several times cheaper than the
// general conversion. Returns the end of the text; throws ImportError for a value that is no
// number or lies 1e12 or more from 0, which no written file holds.
char* six_decimals(double value, char* out);

}  // namespace mirtak
