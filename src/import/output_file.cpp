/*
 * Collects output text in memory and sends it in blocks to a temporary file next to the target,
 * which takes the target's name only when commit() renames it. The constructor opens that file,
 * write() and flush() fill it, finish_writing() makes it durable and named, and commit() replaces
 * the target. Every failure from fchmod on, and destruction, leads to discard(), which works from
 * whatever fd_, temporary_ and remembered_ still hold.
 */
#include "import/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/atomic_file.h"
#include "common/platform_error.h"
#include "import/import_error.h"
#include "import/temporary_cleanup.h"

namespace mirtak {

ImportOutputFile::ImportOutputFile(std::filesystem::path target, std::uint64_t largest)
    : target_(std::move(target)), largest_(largest) {
    int error = 0;
    {
        const TerminationSignalsHeld held;
        fd_ = create_unnamed_beside(target_, temporary_);
        // Read before `held` goes out of scope, since its destructor may change errno.
        error = errno;
        // A name exists only where an unnamed file could not be made; signals stay held so that
        // none arrives between creating the name and remembering it.
        if (fd_ >= 0 && !temporary_.empty()) {
            remembered_ = remember_temporary(temporary_);
        }
    }
    if (fd_ < 0) {
        throw FileError(file_error_text("Не удалось создать файл", target_, error));
    }
    if (::fchmod(fd_, new_file_mode()) != 0) {
        error = errno;
        // The destructor does not run for a constructor that throws, so the cleanup is called
        // here.
        discard();
        throw FileError(file_error_text("Не удалось создать файл", target_, error));
    }
    buffer_.reserve(kFlushSize);
}

ImportOutputFile::~ImportOutputFile() {
    discard();
}

void ImportOutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        // The error code overload keeps this from throwing inside the destructor; the slot is
        // forgotten only afterwards, so a signal in between still finds the name.
        std::filesystem::remove(temporary_, ec);
        temporary_.clear();
    }
    forget_temporary(remembered_);
    remembered_ = -1;
}

void ImportOutputFile::too_large() const {
    const std::string size = largest_ >= (1 << 30)   ? std::to_string(largest_ >> 30) + " ГиБ"
                             : largest_ >= (1 << 20) ? std::to_string(largest_ >> 20) + " МиБ"
                                                     : std::to_string(largest_) + " байт";
    throw ImportError("записываемый файл вышел бы больше " + size +
                      ": столько не бывает ни в одной плате или чертеже");
}

void ImportOutputFile::flush() {
    // written_ already counts the buffered bytes: with 2,500,000 written and 1,000,000 of them
    // buffered, this block starts at 1,500,000.
    const std::uint64_t start = written_ - buffer_.size();
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(file_error_text("Не удалось записать файл", target_, errno));
        }
        // A write may take only part of the block; the loop goes on with what is left.
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The disk starts on these bytes now, while the rest is made, instead of all at the commit's
    // fsync; a request only: a failure shows there.
    static_cast<void>(::sync_file_range(fd_, static_cast<off_t>(start),
                                        static_cast<off_t>(buffer_.size()), SYNC_FILE_RANGE_WRITE));
    buffer_.clear();
}

void ImportOutputFile::finish_writing() {
    if (fd_ < 0) {
        return;
    }
    flush();
    int error = ::fsync(fd_) != 0 ? errno : 0;
    if (error == 0 && temporary_.empty()) {
        // A link cannot replace the target: the finished file gets a temporary name to be renamed
        // over it.
        const TerminationSignalsHeld held;
        if (name_unnamed_beside(fd_, target_, temporary_)) {
            remembered_ = remember_temporary(temporary_);
        } else {
            error = errno;
        }
    }
    if (::close(fd_) != 0 && error == 0) {
        error = errno;
    }
    fd_ = -1;
    if (error != 0) {
        discard();
        throw FileError(file_error_text("Не удалось записать файл", target_, error));
    }
}

void ImportOutputFile::commit() {
    finish_writing();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        throw FileError(file_error_text("Не удалось записать файл", target_, error));
    }
    temporary_.clear();
    forget_temporary(remembered_);
    remembered_ = -1;
}

}  // namespace mirtak
