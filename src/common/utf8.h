#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirtak {

// A byte that goes on a UTF-8 character (10xxxxxx) rather than starting one: the byte to skip
// when counting or cutting text by characters.
constexpr bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the UTF-8 character that starts at text[i], or 0 when no whole character starts
// there: a stray continuation byte, a byte no character starts with (0xC0, 0xC1, 0xF5 and above),
// or a character cut short by the end of the text or by a byte that does not continue it.
std::size_t utf8_character_length(std::string_view text, std::size_t i);

// The code point `code` (at most U+10FFFF) appended to `out` in UTF-8.
void append_utf8(std::string& out, char32_t code);

}  // namespace mirtak
