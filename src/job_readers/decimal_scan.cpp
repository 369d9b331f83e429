/*
 * Measures how much of a text is a decimal number and converts such a text to a double. The scan
 * steps through blanks, sign, digits, fraction and exponent, and moves its committed position only
 * past a part that is complete, so the returned length never ends inside a broken fraction or
 * exponent. The conversion handles short runs of bare digits itself and leaves the rest to
 * parse_float.
 */
#include "job_readers/decimal_scan.h"

#include "common/number_text.h"

namespace mirtak {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_digit(text[pos])) {
        ++pos;
    }
    return pos;
}

}  // namespace

std::size_t decimal_prefix_length(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const std::size_t whole_start = pos;
    pos = skip_digits(text, pos);
    bool has_digits = pos > whole_start;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fraction_end = skip_digits(text, pos + 1);
        // A dot needs a digit on at least one side: "5." and ".5" both give 2, while "." alone
        // gives 0.
        if (has_digits || fraction_end > pos + 1) {
            has_digits = true;
            pos = fraction_end;
        }
    }
    if (!has_digits) {
        return 0;
    }
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        // Looks ahead without moving pos, so "1E+" gives 1 and the caller finds the "E+" still
        // unread.
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponent_end = skip_digits(text, exponent);
        if (exponent_end > exponent) {
            pos = exponent_end;
        }
    }
    return pos;
}

double decimal_value(std::string_view number) {
    // Plain whole numbers, the usual coordinates, are exact in a double up to 15 digits.
    if (!number.empty() && number.size() <= 15) {
        double value = 0;
        bool digits_only = true;
        for (char c : number) {
            if (!is_digit(c)) {
                digits_only = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        // A sign, blank, dot or exponent ends the loop early, and the whole text, not the
        // remainder, goes to parse_float.
        if (digits_only) {
            return value;
        }
    }
    return parse_float(number, '.');
}

}  // namespace mirtak
