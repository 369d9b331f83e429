#pragma once

#include <filesystem>

namespace mirtak {

// The DXF library reading `file` by itself, with a creation interface whose callbacks are all
// empty: what the library's own parse of the file costs, the floor under a drawing's import.
// False when the library cannot open the file.
bool dxflib_parse(const std::filesystem::path& file);

}  // namespace mirtak
