#pragma once

#include <filesystem>
#include <string>

namespace mirtak {

// The whole file as one buffer, read in place without a second copy. Throws FileError, with the
// system's reason, when the file cannot be opened or read.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace mirtak
