#pragma once

// One key changed in a profile file on disk, as a save changes it: the file read whole, the key
// set in memory and the file written whole.

#include <filesystem>
#include <string_view>

#include "core/ini_file.h"

namespace mirtak {

inline void write_ini_key(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value) {
    IniDocument document = read_ini_file(file);
    document.set(section, key, value);
    write_ini_file(file, document);
}

}  // namespace mirtak
