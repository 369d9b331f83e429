#include "core/ini_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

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
    // Windows opens no folder as a file; it is told apart first, as the open would only say that
    // access was denied.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        throw FileError(file_error_text(kReadFailure, path) + ": это не обычный файл");
    }
    // In binary mode, so that CR LF line ends reach the INI reader byte for byte.
    const Descriptor f(::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (f.get() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        throw FileError(file_error_text(kReadFailure, path, errno));
    }
    struct _stat64 info {};
    if (::_fstat64(f.get(), &info) != 0) {
        throw FileError(file_error_text(kReadFailure, path, errno));
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        throw FileError(file_error_text(kReadFailure, path) + ": это не обычный файл");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestProfileBytes) {
        refuse_size(path);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const int n = ::_read(f.get(), buffer, sizeof buffer);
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
