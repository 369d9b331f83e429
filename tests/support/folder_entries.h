#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace mirtak {

// The names of what a folder holds, sorted: a test sees that a write left no temporary file or
// other stray entry behind.
inline std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace mirtak
