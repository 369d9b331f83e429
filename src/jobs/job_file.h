#pragma once

#include <filesystem>
#include <string_view>

#include "core/controls.h"
#include "core/machine.h"

namespace mirtak {

inline constexpr std::string_view kMissingFileMessage = "такого файла не существует";

// The file an edit names (its text as typed, a path in the system's own encoding).
std::filesystem::path path_in(const Edit& edit);

// What every job and preview does when the file it was given does not exist: the message box,
// then the input focus back on the edit that names the file.
void report_missing_file(Machine& m, const Edit& path_edit);

}  // namespace mirtak
