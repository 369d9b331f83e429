#include "job_readers/dxf_number.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/number_text.h"

namespace mirtak {

double dxf_number(std::string_view text) {
    // Value texts are short; turning the dots into commas on the stack keeps the file readers free
    // of an allocation per value.
    std::array<char, 64> buffer;
    if (text.size() <= buffer.size()) {
        std::replace_copy(text.begin(), text.end(), buffer.begin(), '.', ',');
        return parse_fixed4(std::string_view(buffer.data(), text.size()), ',');
    }
    return parse_fixed4(dot_to_comma(text), ',');
}

}  // namespace mirtak
