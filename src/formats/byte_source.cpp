/*
 * Supplies input bytes from a stream or a POSIX file descriptor through the same read call.
 * FileSource owns its descriptor from construction to destruction and retries interrupted reads
 * itself.
 */
#include "formats/byte_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/platform_error.h"

namespace mirtak {

std::size_t StreamSource::read(char* buffer, std::size_t size) {
    stream_.read(buffer, static_cast<std::streamsize>(size));
    // Only bad() counts as an error: a short last read also sets the fail and end bits, and gcount
    // still reports the bytes it delivered.
    if (stream_.bad()) {
        throw FileError("Ошибка чтения файла");
    }
    return static_cast<std::size_t>(stream_.gcount());
}

FileSource::FileSource(const std::filesystem::path& path)
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    // A throwing constructor runs no destructor, so close is never given the negative descriptor.
    if (fd_ < 0) {
        throw FileError(file_error_text("Не удаётся открыть файл", path_, errno));
    }
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::size_t FileSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw FileError(file_error_text("Ошибка чтения файла", path_, errno));
        }
    }
}

bool job_file_exists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace mirtak
