#pragma once

#include <string_view>

#include "core/machine.h"

namespace mirtak {

// The application's title, which a plain message box carries as its caption.
inline constexpr std::string_view kApplicationTitle = "Mirtak-cnc 7.3";

// A plain message box with the fixed text the operator must read; returns when it was closed.
void show_message(Machine& m, std::string_view text);

}  // namespace mirtak
