#pragma once

#include <filesystem>
#include <string_view>

namespace mirtak {

// Replaces the contents of `path` with `bytes` whole or not at all: the bytes go into a new
// temporary file beside the target, reach the disk, and the temporary file is renamed over the
// target. A symbolic link is followed, so the link stays and the file it names is replaced; an
// existing file keeps its permissions, and one that may not be written is left as it is. Throws
// FileError on failure, after removing the temporary file.
void replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mirtak
