// Any text through the number readers; a fixed-point value read back from its own display form
// must be the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "common/platform_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (char separator : {',', '.'}) {
        try {
            const double value = mirtak::parse_fixed4(text, separator);
            if (std::abs(value) < 1e11 &&
                mirtak::parse_fixed4(mirtak::format_fixed4(value, separator), separator) != value) {
                std::abort();
            }
        } catch (const mirtak::ConversionError&) {
        }
        try {
            const double value = mirtak::parse_float(text, separator);
            mirtak::format_general(value, separator);
        } catch (const mirtak::ConversionError&) {
        }
    }
    try {
        mirtak::parse_edit_integer(text);
    } catch (const mirtak::ConversionError&) {
    }
    return 0;
}
