#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/controls.h"
#include "core/machine.h"

namespace mirtak {

inline constexpr std::string_view kMissingFileMessage = "такого файла не существует";

// The file an edit names: its text as typed.
inline std::filesystem::path path_in(const Edit& edit) {
    return std::filesystem::path(edit.text());
}

// Whether a path on the Gerber tab names a Gerber file rather than a drill file: its last three
// characters are "GBR" or "gbr" (a mixed-case ending counts as a drill file).
inline bool names_gerber_file(const std::string& path) {
    if (path.size() < 3) {
        return false;
    }
    const std::string_view ending = std::string_view(path).substr(path.size() - 3);
    return ending == "GBR" || ending == "gbr";
}

// What every job and preview does when the file it was given does not exist: the message box, with
// the path the edit names on its second line, then the input focus back on that edit.
void report_missing_file(Machine& m, const Edit& path_edit);

}  // namespace mirtak
