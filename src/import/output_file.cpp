#include "import/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/atomic_file.h"
#include "common/platform_error.h"

namespace mirtak {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;

}  // namespace

ImportOutputFile::ImportOutputFile(std::filesystem::path target) : target_(std::move(target)) {
    fd_ = create_temporary_beside(target_, temporary_);
    if (fd_ < 0) {
        throw FileError(file_error_text("Не удалось создать файл", target_, errno));
    }
    if (::fchmod(fd_, new_file_mode()) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
        throw FileError(file_error_text("Не удалось создать файл", target_, error));
    }
    buffer_.reserve(kFlushSize);
}

ImportOutputFile::~ImportOutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
}

void ImportOutputFile::write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) {
        flush();
    }
}

void ImportOutputFile::flush() {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(file_error_text("Не удалось записать файл", target_, errno));
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer_.clear();
}

void ImportOutputFile::finish_writing() {
    if (fd_ < 0) {
        return;
    }
    flush();
    int error = ::fsync(fd_) != 0 ? errno : 0;
    if (::close(fd_) != 0 && error == 0) {
        error = errno;
    }
    fd_ = -1;
    if (error != 0) {
        throw FileError(file_error_text("Не удалось записать файл", target_, error));
    }
}

void ImportOutputFile::commit() {
    finish_writing();
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        throw FileError(file_error_text("Не удалось записать файл", target_, ec.value()));
    }
    committed_ = true;
}

}  // namespace mirtak
