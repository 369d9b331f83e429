/*
 * Turns dots into commas first, so parse_fixed4 needs one separator.
 */
#include "app/coordinate_edit.h"

#include "common/number_text.h"

namespace mirtak {

double parse_coordinate_edit(std::string_view text) {
    return parse_fixed4(dot_to_comma(text), ',');
}

}  // namespace mirtak
