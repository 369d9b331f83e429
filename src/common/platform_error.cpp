#include "common/platform_error.h"

#include <system_error>

#include "common/utf8.h"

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

// The bytes of the UTF-8 character at text[i], or 0 when no whole character starts there (a
// stray continuation byte, a byte no character starts with, a character cut short).
std::size_t character_length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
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
        } else if (const std::size_t length = character_length(text, i); length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // A byte of no character counts as one, so a run of them is cut short too.
            out += "\uFFFD";
            ++i;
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
