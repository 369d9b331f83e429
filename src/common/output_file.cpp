#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/atomic_file.h"

namespace mirtak {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(const std::filesystem::path& target, std::string& error) {
    target_ = target;
    // A name that leads to no regular file (a device, a pipe) is written into, as no rename may
    // replace the node; a link to a file is followed, so that it stays a link.
    std::error_code no_status;  // a name that leads nowhere yet is a new file
    const std::filesystem::file_status status = std::filesystem::status(target, no_status);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // Without waiting: a pipe that nobody reads is refused at once (ENXIO), not waited for.
        fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            error = target.string() + ": " + std::strerror(errno);
            return false;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        buffer_.reserve(kBufferSize);
        return true;
    }
    std::error_code ec;
    destination_ =
        std::filesystem::exists(status) ? std::filesystem::canonical(target, ec) : target;
    if (ec) {
        error = target.string() + ": " + ec.message();
        return false;
    }
    // Unnamed until the commit where the file system allows it: a run killed before its end
    // leaves nothing beside the target.
    fd_ = create_unnamed_beside(destination_, temporary_);
    if (fd_ < 0) {
        error = target.string() + ": " + std::strerror(errno);
        return false;
    }
    // The temporary file is private; the finished one gets the mode of any new file.
    ::fchmod(fd_, new_file_mode());
    buffer_.reserve(kBufferSize);
    return true;
}

void OutputFile::write(std::string_view bytes) {
    // A piece as large as the buffer (the port log hands on its lines so) goes out as it is,
    // without a copy.
    if (buffer_.empty() && bytes.size() >= kBufferSize) {
        write_out(bytes);
        return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize) {
        flush();
    }
}

void OutputFile::flush() {
    write_out(buffer_);
    buffer_.clear();
}

void OutputFile::write_out(std::string_view rest) {
    while (failure_ == 0 && !rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure_ = n < 0 ? errno : EIO;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool OutputFile::commit(std::string& error) {
    flush();
    const bool renamed = !destination_.empty();
    if (failure_ == 0 && renamed && ::fsync(fd_) != 0) {
        failure_ = errno;
    }
    if (failure_ == 0 && renamed && temporary_.empty() &&
        !name_unnamed_beside(fd_, destination_, temporary_)) {
        failure_ = errno;
    }
    if (failure_ == 0) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            failure_ = errno;
        }
    }
    if (failure_ == 0 && renamed && ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        failure_ = errno;
    }
    if (failure_ != 0) {
        error = target_.string() + ": " + std::strerror(failure_);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
        temporary_.clear();
    }
}

}  // namespace mirtak
