#pragma once

#include <string_view>

namespace mirtak {

// A number typed into a go-to or set-coordinate edit: a dot and a comma both serve as the decimal
// separator, whatever the locale's separator is.
double parse_coordinate_edit(std::string_view text);

}  // namespace mirtak
