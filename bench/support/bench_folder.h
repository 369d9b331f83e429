#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace mirtak {

// A settings folder of its own for a benchmark's window, in the temporary folder: 400 steps per
// mm and a 150 x 150 x 50 mm table. The benchmark removes it when done.
inline std::filesystem::path config_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirtak-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::ofstream(std::filesystem::path(pattern) / "cfg.ini")
        << "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\ngab=0\n";
    return pattern;
}

}  // namespace mirtak
