/*
 * Reads an edit's text as a number and, when the parser rejects it, throws the same error type
 * again with the edit's caption ahead of the parser's message.
 */
#include "core/edit_number.h"

#include "common/number_text.h"
#include "common/platform_error.h"

namespace mirtak {

std::string edit_message(const Edit& edit, std::string_view message) {
    if (edit.label().empty()) {
        return std::string(message);
    }
    return edit.label() + ": " + std::string(message);
}

double edit_number(const Edit& edit) {
    try {
        return parse_edit_number(edit.text());
    } catch (const ConversionError& e) {
        // Only ConversionError is reworded; an exception of another type passes through as it is.
        throw ConversionError(edit_message(edit, e.what()));
    }
}

std::int32_t edit_integer(const Edit& edit) {
    try {
        return parse_edit_integer(edit.text());
    } catch (const ConversionError& e) {
        throw ConversionError(edit_message(edit, e.what()));
    }
}

}  // namespace mirtak
