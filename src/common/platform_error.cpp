#include "common/platform_error.h"

#include <system_error>

#include "common/utf8.h"

namespace mirtak {

namespace {

constexpr std::size_t kQuotedCharacters = 40;

// The picture of a control character: U+2400 + c for c below 0x20, U+2421 for DEL.
void append_control_picture(std::string& out, unsigned char c) {
    append_utf8(out, c == 0x7F ? 0x2421 : 0x2400 + c);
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
        } else if (const std::size_t length = utf8_character_length(text, i); length > 0) {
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
