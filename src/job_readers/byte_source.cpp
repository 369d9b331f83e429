#include "job_readers/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "common/platform_error.h"

namespace mirtak {

namespace {

#ifdef _WIN32
// Windows has no FIFOs to wait on and reads in text mode unless told otherwise.
int open_for_reading(const std::filesystem::path& path) {
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void end_nonblocking(int) {}
#else
// Opened without blocking, so that a FIFO is refused at once instead of waiting for a writer; the
// type is then judged on the open file itself.
int open_for_reading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

void end_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}
#endif

}  // namespace

std::size_t StreamSource::read(char* buffer, std::size_t size) {
    stream_.read(buffer, static_cast<std::streamsize>(size));
    if (stream_.bad()) {
        throw FileError("Ошибка чтения файла");
    }
    return static_cast<std::size_t>(stream_.gcount());
}

FileSource::FileSource(const std::filesystem::path& path)
    : path_(path), fd_(open_for_reading(path)) {
    constexpr std::string_view kOpenFailure = "Не удаётся открыть файл";
    constexpr std::string_view kNotRegular = ": это не обычный файл";
    if (fd_ < 0) {
        const int error = errno;
        // Some systems refuse to open a folder at all; it is told as what it is.
        std::error_code ec;
        if (std::filesystem::is_directory(path_, ec)) {
            throw FileError(file_error_text(kOpenFailure, path_) + std::string(kNotRegular));
        }
        throw FileError(file_error_text(kOpenFailure, path_, error));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileError(file_error_text(kOpenFailure, path_, error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw FileError(file_error_text(kOpenFailure, path_) + std::string(kNotRegular));
    }
    end_nonblocking(fd_);
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::size_t FileSource::read(char* buffer, std::size_t size) {
    for (;;) {
#ifdef _WIN32
        const int got =
            ::_read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
#else
        const ssize_t got = ::read(fd_, buffer, size);
#endif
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
    return std::filesystem::exists(status);
}

}  // namespace mirtak
