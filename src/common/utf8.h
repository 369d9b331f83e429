#pragma once

namespace mirtak {

// A byte that goes on a UTF-8 character (10xxxxxx) rather than starting one: the byte to skip
// when counting or cutting text by characters.
constexpr bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace mirtak
