#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mirtak {

// The folder that holds cfg.ini and rez.ini: the one the operator named, else the folder of the
// running executable (the working folder when that cannot be found).
std::filesystem::path config_folder(const std::optional<std::string>& named);

}  // namespace mirtak
