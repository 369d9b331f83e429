#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "job_readers/digit_word.h"

namespace mirtak {

// The number `read_number` found: its value, and n, the index of the first character after it
// counted from the starting position as 1 (the whole line's length when the rest of the line is
// one number, which ends the caller's scan).
struct GerberNumber {
    double value = 0;
    std::size_t n = 1;
};

// The number at the 1-based position `p` of the line ('.' as the decimal point; 0 when none
// starts there). ConversionError for a value beyond a double.
GerberNumber read_gerber_number(std::string_view line, std::size_t p);

inline bool is_gerber_digit(char c) {
    return c >= '0' && c <= '9';
}

// Splits a line into commands, each the text in front of a digit (letters, blanks, signs and
// punctuation alike) and the number starting at that digit, and hands each to
// `command(prefix, value)` in order. Text after the last number is one command with the value 0.
// After the first command, splitting goes on while the position is before the last character, so
// the closing character of a block is never a command of its own; an empty line gives none, a line
// of one character one command with the value 0.
template <typename Command>
void split_gerber_line(std::string_view line, Command&& command) {
    const std::size_t size = line.size();
    if (size == 0) {
        return;
    }
    std::size_t p = 1;  // 1-based: the first character not yet split
    do {
        std::size_t digit = p;
        while (digit <= size && !is_gerber_digit(line[digit - 1])) {
            ++digit;
        }
        const std::string_view prefix(line.data() + p - 1, digit - p);
        if (digit > size) {
            command(prefix, 0.0);
            return;
        }
        // The usual coordinate, a run of digits without a point or an exponent, is read here in
        // one pass, its first eight characters as one word when the line holds them; everything
        // else goes to the general reader.
        std::uint64_t whole = 0;
        std::size_t end = digit;
        if (digit_words_supported && size - digit >= 7) {
            const std::uint64_t word = load_digit_word(line.data() + digit - 1);
            const int count = leading_digit_count(word);
            whole = leading_digit_value(word, count);
            end += static_cast<std::size_t>(count);
        }
        while (end <= size && end - digit < 18 && is_gerber_digit(line[end - 1])) {
            whole = whole * 10 + static_cast<unsigned>(line[end - 1] - '0');
            ++end;
        }
        const char next = end <= size ? line[end - 1] : '\0';
        if (!is_gerber_digit(next) && next != '.' && next != 'E' && next != 'e') {
            command(prefix, static_cast<double>(whole));
            p = end > size ? size + digit - 1 : end;
            continue;
        }
        const GerberNumber number = read_gerber_number(line, digit);
        command(prefix, number.value);
        p = digit + number.n - 1;
    } while (p < size);
}

}  // namespace mirtak
