#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mirtak {

// The line feeds of a file counted in large buffered reads, as `wc -l` does: the floor that a
// reader's pass over the same file is measured against.
inline std::uintmax_t count_lines(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    std::uintmax_t lines = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        lines += static_cast<std::uintmax_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
    }
    ::close(fd);
    return lines;
}

}  // namespace mirtak
