#include "jobs/optimiser_text.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "common/platform_error.h"
#include "formats/byte_source.h"

namespace mirtak {

std::string read_whole_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw FileError(file_error_text("Не удаётся открыть файл", path, EISDIR));
    }
    FileSource source(path);
    // Sized once from the file's length; should the file grow while it is read, the rest is
    // appended.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::string data(ec ? 0 : static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (filled < data.size()) {
        const std::size_t got = source.read(data.data() + filled, data.size() - filled);
        if (got == 0) {
            break;
        }
        filled += got;
    }
    data.resize(filled);
    std::array<char, 65536> more;
    while (const std::size_t got = source.read(more.data(), more.size())) {
        data.append(more.data(), got);
    }
    return data;
}

}  // namespace mirtak
