#include "common/platform_error.h"

#include <system_error>

namespace mirtak {

namespace {

constexpr std::size_t kQuotedCharacters = 40;

// The picture of a control character: U+2400 + c for c below 0x20, U+2421 for DEL.
void append_control_picture(std::string& out, unsigned char c) {
    const unsigned code = c == 0x7F ? 0x2421 : 0x2400 + c;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out = "«";
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < kQuotedCharacters) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            append_control_picture(out, c);
            ++i;
        } else {
            // The character's first byte and its continuation bytes, kept together.
            std::size_t end = i + 1;
            while (end < text.size() && is_continuation(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            out.append(text.substr(i, end - i));
            i = end;
        }
        ++characters;
    }
    if (i < text.size()) {
        out += "…";
    }
    out += "»";
    return out;
}

std::string file_error_text(std::string_view action, const std::filesystem::path& path, int error) {
    std::string text = std::string(action) + " «" + path.string() + "»";
    if (error != 0) {
        text += ": " + std::generic_category().message(error);
    }
    return text;
}

}  // namespace mirtak
