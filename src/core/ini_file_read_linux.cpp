#include "core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/file_descriptor.h"
#include "common/platform_error.h"

namespace mirtak {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReadFailure = "Не удаётся прочитать файл";

[[noreturn]] void refuse_size(const fs::path& path) {
    throw FileError(file_error_text(kReadFailure, path) + ": файл больше " +
                    std::to_string(kLargestProfileBytes / 1024) + " КБ");
}

}  // namespace

IniDocument read_ini_file(const fs::path& path) {
    // Opened without waiting and judged on the open file: a pipe would hold the program for
    // ever, and a device such as /dev/zero would never end.
    const Descriptor f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (f.get() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        throw FileError(file_error_text(kReadFailure, path, errno));
    }
    struct stat info {};
    if (::fstat(f.get(), &info) != 0) {
        throw FileError(file_error_text(kReadFailure, path, errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError(file_error_text(kReadFailure, path) + ": это не обычный файл");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestProfileBytes) {
        refuse_size(path);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(f.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(file_error_text(kReadFailure, path, errno));
        }
        if (n == 0) {
            break;
        }
        // A file that grows while it is read is held to the same size.
        if (bytes.size() + static_cast<std::size_t>(n) > kLargestProfileBytes) {
            refuse_size(path);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return IniDocument(bytes);
}

}  // namespace mirtak
