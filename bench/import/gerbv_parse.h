#pragma once

#include <filesystem>

namespace mirtak {

// Whether this build has libgerbv, the open-source Gerber viewer's parsing library: a peer the
// Gerber import is measured against, never a dependency of the program.
bool gerbv_available();

// libgerbv reading `file` as a Gerber image by itself, then freeing it: what the library's own
// parse of a layer costs. False when the library could not read the file or is not in this build.
bool gerbv_parse(const std::filesystem::path& file);

}  // namespace mirtak
