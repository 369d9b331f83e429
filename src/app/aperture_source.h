#pragma once

#include <cstdint>
#include <filesystem>

namespace mirtak {

// The file the aperture table was last loaded from, as it stood then.
struct ApertureSource {
    std::filesystem::path path;
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;

    bool operator==(const ApertureSource&) const = default;
};

}  // namespace mirtak
