/*
 * Measures one UTF-8 character from its lead byte, and encodes one code point into such bytes.
 */
#include "common/utf8.h"

namespace mirtak {

std::size_t utf8_character_length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // The caller keeps i below text.size(), so the subtraction cannot wrap; checking the room here
    // keeps the loop below inside the text.
    if (length == 0 || text.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!is_utf8_continuation(text[i + k])) {
            return 0;
        }
    }
    return length;
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    // The lead byte holds what the continuation bytes, six bits each, leave over.
    const int continuations = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    // Indexed by the number of continuation bytes; entry 0 is not reached, as ASCII has returned.
    // U+2421 takes two: lead 0xE0 | 2 = 0xE2, then 0x90 and 0xA1.
    constexpr unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLeads[continuations] | (code >> (6 * continuations)));
    for (int k = continuations - 1; k >= 0; --k) {
        out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
    }
}

}  // namespace mirtak
