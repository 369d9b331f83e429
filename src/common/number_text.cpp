/*
 * Turns decimal text into numbers and numbers back into text without leaving any rounding or
 * separator choice to the C library's locale-driven functions. Reading splits the text once into
 * sign, digits and exponent, then either rounds the digits in 64-bit integer arithmetic to
 * ten-thousandths or rebuilds a normalized text for the standard float reader. Text that breaks
 * the grammar or the range ends in a ConversionError. Writing takes the separator as an argument,
 * and each fixed form falls back to a more general one when its own range or buffer is exceeded.
 * The process locale is consulted in one place, and no other state is shared between calls.
 */
#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

#include "common/platform_error.h"

namespace mirtak {

namespace {

// A decimal text taken apart: the digits before and after the separator and the exponent. The
// exponent is clamped far beyond any value that could still fit, so that the arithmetic below
// never overflows however many exponent digits the text has.
struct DecimalText {
    bool negative = false;
    // Both digit runs are views into the caller's text, not copies, so a DecimalText must not
    // outlive that text. Either run may be empty.
    std::string_view whole;
    std::string_view fraction;
    std::int64_t exponent = 0;
};

constexpr std::int64_t kExponentClamp = 1'000'000'000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Moves `pos` past the digits it returns. With no digit at `pos` the view is empty and `pos` stays
// put, which callers test to tell a missing number from a present one.
std::string_view take_digits(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && is_digit(text[pos])) {
        ++pos;
    }
    return text.substr(start, pos - start);
}

// The separators an edit or a settings file accepts: the operator may type either, whatever the
// locale says, and a file written under one locale is read under the other.
constexpr std::string_view kEitherSeparator = ".,";

// Splits `text` by the reader's grammar: blanks, sign, digits with at most one of the `separators`
// (digits may be missing on one side of it, as the platform's reader allows "5," and ",5"), an
// optional exponent with its own sign and at least one digit, blanks. False when the text is
// anything else.
bool split_decimal(std::string_view text, std::string_view separators, DecimalText& out) {
    text = trim_blanks(text);
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        out.negative = text[pos] == '-';
        ++pos;
    }
    out.whole = take_digits(text, pos);
    // One separator at most is consumed. In "1,2,3" the second comma stops the digit run, so the
    // length check at the end refuses the text.
    if (pos < text.size() && separators.find(text[pos]) != std::string_view::npos) {
        ++pos;
        out.fraction = take_digits(text, pos);
    }
    // Refuses a lone sign or separator, and an exponent with no digits before it such as "E5".
    if (out.whole.empty() && out.fraction.empty()) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool exponent_negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            exponent_negative = text[pos] == '-';
            ++pos;
        }
        const std::string_view digits = take_digits(text, pos);
        if (digits.empty()) {
            return false;
        }
        std::int64_t exponent = 0;
        for (char c : digits) {
            // Clamping after every digit keeps the intermediate value near 10^10 at most, however
            // long the run is.
            exponent = std::min(exponent * 10 + (c - '0'), kExponentClamp);
        }
        out.exponent = exponent_negative ? -exponent : exponent;
    }
    return pos == text.size();
}

[[noreturn]] void throw_invalid_number(std::string_view text) {
    // Callers pass the text as they received it, blanks included, so the message quotes what was
    // entered.
    throw ConversionError(quoted_text(text) + " — недопустимое число");
}

// The value times 10^4, rounded halves to even from the digits alone. False when its magnitude
// exceeds `limit`.
bool scaled_fixed4(const DecimalText& number, std::uint64_t limit, std::uint64_t& result) {
    const auto whole_size = static_cast<std::int64_t>(number.whole.size());
    const std::int64_t digit_count = whole_size + static_cast<std::int64_t>(number.fraction.size());
    auto digit = [&](std::int64_t i) -> unsigned {
        const char c = i < whole_size ? number.whole[i] : number.fraction[i - whole_size];
        return static_cast<unsigned>(c - '0');
    };
    // The digits in front of position `kept` form the scaled integer; those from it on are rounded.
    const std::int64_t kept = whole_size + number.exponent + 4;

    std::uint64_t value = 0;
    const std::int64_t taken = std::min(std::max<std::int64_t>(kept, 0), digit_count);
    for (std::int64_t i = 0; i < taken; ++i) {
        const unsigned d = digit(i);
        // Tested before multiplying: value * 10 + d stays within `limit` exactly when this is
        // false, so the unsigned arithmetic cannot wrap.
        if (value > (limit - d) / 10) {
            return false;
        }
        value = value * 10 + d;
    }
    // Appends the zeros a positive exponent or a short fraction calls for. A nonzero value hits
    // the limit within twenty rounds; the zero test keeps "0E999999999" from looping up to the
    // exponent.
    for (std::int64_t i = digit_count; i < kept && value != 0; ++i) {
        if (value > limit / 10) {
            return false;
        }
        value *= 10;
    }
    // When `kept` is negative the scaled value is below 0.1 and rounds to zero, so no digit needs
    // a look. When it equals or exceeds the digit count, nothing was dropped.
    if (kept >= 0 && kept < digit_count) {
        const unsigned first_dropped = digit(kept);
        bool rest_nonzero = false;
        for (std::int64_t i = kept + 1; i < digit_count && !rest_nonzero; ++i) {
            rest_nonzero = digit(i) != 0;
        }
        // An exact half goes to the even neighbour: "0,00005" gives 0, while "0,00015" gives 2
        // ten-thousandths. Any nonzero digit after the 5 makes it more than a half and rounds up.
        const bool round_up =
            first_dropped > 5 || (first_dropped == 5 && (rest_nonzero || value % 2 == 1));
        if (round_up) {
            // The digits alone may fit exactly while the rounding step would pass the limit.
            if (value == limit) {
                return false;
            }
            ++value;
        }
    }
    result = value;
    return true;
}

// The decimal exponent of the first significant digit (2 for 123, -1 for 0,5); 0 for zero.
std::int64_t decimal_order(const DecimalText& number) {
    const auto whole_size = static_cast<std::int64_t>(number.whole.size());
    const std::int64_t digit_count = whole_size + static_cast<std::int64_t>(number.fraction.size());
    for (std::int64_t i = 0; i < digit_count; ++i) {
        const char c = i < whole_size ? number.whole[i] : number.fraction[i - whole_size];
        if (c != '0') {
            return whole_size - i - 1 + number.exponent;
        }
    }
    return 0;
}

}  // namespace

char locale_decimal_separator() {
    const char* point = std::localeconv()->decimal_point;
    // One char is copied out at once, because later localeconv or setlocale calls may overwrite
    // the structure behind the pointer.
    return (point != nullptr && point[0] != '\0') ? point[0] : '.';
}

namespace {

double fixed4_value(std::string_view text, std::string_view separators) {
    DecimalText number;
    if (!split_decimal(text, separators, number)) {
        throw_invalid_number(text);
    }
    // The fixed-point range is that of a signed 64-bit count of ten-thousandths.
    const std::uint64_t max_positive = std::numeric_limits<std::int64_t>::max();
    // The negative side of a signed 64-bit range reaches one unit further than the positive side.
    const std::uint64_t limit = number.negative ? max_positive + 1 : max_positive;
    std::uint64_t scaled = 0;
    if (!scaled_fixed4(number, limit, scaled)) {
        throw_invalid_number(text);
    }
    const double magnitude = static_cast<double>(scaled) / 10000.0;
    // A negative text that rounds to zero, such as "-0,00001", gives plain 0 rather than negative
    // zero.
    return number.negative && scaled != 0 ? -magnitude : magnitude;
}

double float_value(std::string_view text, std::string_view separators) {
    DecimalText number;
    if (!split_decimal(text, separators, number)) {
        throw_invalid_number(text);
    }
    // std::from_chars takes only '.' as the separator, so the text is rebuilt with both sides
    // filled in: "-,5E3" becomes "0.5e3", and the sign is put back at the end.
    std::string normal;
    normal.reserve(number.whole.size() + number.fraction.size() + 24);
    normal.append(number.whole.empty() ? "0" : number.whole);
    normal.push_back('.');
    normal.append(number.fraction.empty() ? "0" : number.fraction);
    normal.push_back('e');
    normal.append(std::to_string(number.exponent));
    double value = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // The same error code reports overflow and underflow, so the order of the first significant
    // digit decides: "1E400" is refused, "1E-400" reads as 0.
    if (error == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large is not a number the platform can hold.
        if (decimal_order(number) > 0) {
            throw_invalid_number(text);
        }
        value = 0.0;
    } else if (error != std::errc() || end != normal.data() + normal.size()) {
        throw_invalid_number(text);
    }
    return number.negative ? -value : value;
}

}  // namespace

double parse_fixed4(std::string_view text, char separator) {
    // The view covers the parameter itself, with an explicit length because a single char has no
    // terminator. It is valid until this call returns.
    return fixed4_value(text, std::string_view(&separator, 1));
}

double parse_float(std::string_view text, char separator) {
    return float_value(text, std::string_view(&separator, 1));
}

double parse_edit_number(std::string_view text) {
    return fixed4_value(text, kEitherSeparator);
}

double parse_settings_float(std::string_view text) {
    return float_value(text, kEitherSeparator);
}

std::int32_t parse_edit_integer(std::string_view text) {
    const std::string_view trimmed = trim_blanks(text);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < trimmed.size() && (trimmed[pos] == '+' || trimmed[pos] == '-')) {
        negative = trimmed[pos] == '-';
        ++pos;
    }
    const std::string_view digits = take_digits(trimmed, pos);
    // The largest magnitude allowed: 2147483648 for a negative number, 2147483647 otherwise. It is
    // computed in 64 bits because the first does not fit in 32.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    bool in_range = true;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Stopping at the first excess keeps `value` far from 64-bit overflow on long input. `pos`
        // is already past all the digits, so the check below is unaffected.
        if (value > limit) {
            in_range = false;
            break;
        }
    }
    if (digits.empty() || pos != trimmed.size() || !in_range) {
        throw ConversionError(quoted_text(text) + " — недопустимое целое число");
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string format_general(double value, char separator) {
    // Non-finite values must leave here: their to_chars text has no exponent part for the code
    // below to find.
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0.0) {
        return "0";
    }
    // Fifteen significant digits in scientific form, locale-independent; then laid out again.
    char buffer[64];
    // A precision of 14 counts the digits after the point, so with the one before it there are
    // fifteen.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e_pos = sci.find('e');
    int exponent = 0;
    // std::from_chars accepts a minus but not a plus, so the '+' of a text like
    // "4.00000000000000e+02" is skipped.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0),
                    sci.data() + sci.size(), exponent);
    std::string digits;
    for (char c : sci.substr(0, e_pos)) {
        if (is_digit(c)) {
            digits.push_back(c);
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string out;
    if (value < 0) {
        out.push_back('-');
    }
    // Exponents from -5 to 14 are laid out in full: 0.00001 stays "0,00001" and the next power
    // down becomes "1E-6", while 10^15 becomes "1E15".
    if (exponent < -5 || exponent >= 15) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back(separator);
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
    } else if (exponent < 0) {
        out.push_back('0');
        out.push_back(separator);
        // The leading zero already stands for the units place, so 0.00012, with exponent -4 and
        // digits "12", needs three more zeros.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        // The number of digits before the separator. For 400 the digits are just "4" and two zeros
        // are padded; for 1234.5 they are "12345", cut after the fourth.
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out.append(digits);
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits, 0, whole);
            out.push_back(separator);
            out.append(digits, whole);
        }
    }
    return out;
}

std::string format_point_fixed(double value, int digits) {
    // Without this a small negative value would keep its sign: -0.001 with two digits would come
    // out as "-0.00".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -digits)) {
        value = 0;
    }
    // The largest double has 309 digits before the point, which leaves room for 89 fraction digits
    // plus sign and point. A longer result makes to_chars fail, and the exact form is returned
    // instead.
    char text[400];
    const auto [end, ec] =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, digits);
    return ec == std::errc{} ? std::string(text, end) : format_point_exact(value);
}

std::string format_point_exact(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(std::begin(text), std::end(text), value);
    return ec == std::errc{} ? std::string(text, end) : std::string("0");
}

std::string format_fixed4(double value, char separator) {
    const long double scaled = std::nearbyint(static_cast<long double>(value) * 10000.0L);
    // Beyond the range of a 64-bit count of ten-thousandths no fraction digit is meaningful.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18L) {
        return format_general(value, separator);
    }
    const auto count = static_cast<std::int64_t>(scaled);
    // Tested after rounding, so -0.00003 gives "0" with no sign.
    if (count == 0) {
        return "0";
    }
    const std::uint64_t magnitude =
        count < 0 ? static_cast<std::uint64_t>(-count) : static_cast<std::uint64_t>(count);
    std::string out;
    if (count < 0) {
        out.push_back('-');
    }
    out.append(std::to_string(magnitude / 10000));
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[4];
        // Filled from the right so that leading zeros survive: 1.05 has fraction 500, stored as
        // "0500" and trimmed to "05".
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        std::size_t used = 4;
        // Stops within the array because a nonzero fraction has at least one nonzero digit.
        while (digits[used - 1] == '0') {
            --used;
        }
        out.push_back(separator);
        out.append(digits, used);
    }
    return out;
}

std::string dot_to_comma(std::string_view text) {
    std::string out(text);
    // Going byte by byte leaves UTF-8 text intact, since every byte of a multi-byte character is
    // 0x80 or above and cannot equal '.'.
    for (char& c : out) {
        if (c == '.') {
            c = ',';
        }
    }
    return out;
}

std::string comma_to_dot(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',') {
            c = '.';
        }
    }
    return out;
}

}  // namespace mirtak
