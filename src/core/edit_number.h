#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/controls.h"

namespace mirtak {

// A message about the text of `edit`, headed by the caption the operator reads beside it, so that
// the error box says which field to mend: "скор. X-Y, рабочая: «x» — недопустимое число". An edit
// of no caption gives the message as it is.
std::string edit_message(const Edit& edit, std::string_view message);

// The number in the edit (parse_edit_number) and the whole number in it (parse_edit_integer); a
// text that does not read throws ConversionError worded by edit_message.
double edit_number(const Edit& edit);
std::int32_t edit_integer(const Edit& edit);

}  // namespace mirtak
