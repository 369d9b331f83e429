#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/platform_error.h"

namespace mirtak {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWriteFailure = "Не удаётся записать файл";

[[noreturn]] void fail(const fs::path& target, int error) {
    throw FileError(file_error_text(kWriteFailure, target, error));
}

// Writes all of `bytes` at `offset`; 0 or the errno of the failure.
int write_all(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return 0;
}

// The whole file from its start; false with errno set when it cannot be read.
bool read_all(int fd, std::string& out) {
    char buffer[1 << 14];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Makes the file hold exactly `bytes`, on the disk; 0 or the errno of the failure.
int write_contents(int fd, std::string_view bytes) {
    if (const int error = write_all(fd, bytes, 0); error != 0) {
        return error;
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
        return errno;
    }
    return 0;
}

// Writes into the file itself, as an editor must when the file cannot be replaced: the folder
// takes no new file, the file has other names, or its owner could not be kept. The old contents
// are read first, so that a write that fails part-way (a full disk) can put them back.
void write_in_place(const fs::path& target, std::string_view bytes) {
    Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    std::string old;
    if (!file.valid() || !read_all(file.get(), old)) {
        fail(target, errno);
    }
    if (const int error = write_contents(file.get(), bytes); error != 0) {
        write_contents(file.get(), old);
        fail(target, error);
    }
    if (!file.close()) {
        fail(target, errno);
    }
}

// What became of an attempt to replace the file by a renamed temporary file.
enum class Replaced { Done, NotPossible };

// Writes the bytes into a temporary file that carries the old file's owner, group and mode,
// brings it to the disk and renames it over the target. NotPossible when the owner or group
// cannot be kept or the folder refuses the rename over this file (nothing has changed then);
// throws on a failed write.
Replaced replace_by_rename(const fs::path& target, const struct stat* old, std::string_view bytes) {
    fs::path temporary;
    Descriptor file(create_temporary_beside(target, temporary));
    if (!file.valid()) {
        if (old != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return Replaced::NotPossible;
        }
        fail(target, errno);
    }
    const auto give_up = [&temporary] {
        std::error_code ec;
        fs::remove(temporary, ec);
    };
    struct stat made {};
    if (::fstat(file.get(), &made) != 0) {
        const int error = errno;
        give_up();
        fail(target, error);
    }
    // Owner and group first: a change of owner clears the set-id bits of the mode.
    if (old != nullptr && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        ::fchown(file.get(), old->st_uid, old->st_gid) != 0) {
        give_up();
        return Replaced::NotPossible;
    }
    const mode_t mode = old != nullptr ? old->st_mode & 07777 : new_file_mode();
    if (::fchmod(file.get(), mode) != 0) {
        const int error = errno;
        give_up();
        fail(target, error);
    }
    if (const int error = write_all(file.get(), bytes, 0); error != 0) {
        give_up();
        fail(target, error);
    }
    if (::fsync(file.get()) != 0 || !file.close()) {
        const int error = errno;
        give_up();
        fail(target, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        give_up();
        // A folder with the sticky bit lets only the file's owner replace it.
        if (old != nullptr && (error == EPERM || error == EACCES)) {
            return Replaced::NotPossible;
        }
        fail(target, error);
    }
    // The rename itself reaches the disk with the folder.
    Descriptor folder(::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(folder.get());
    }
    return Replaced::Done;
}

// ".NAME.tmp-XXXXXX" beside the target.
std::string temporary_pattern(const fs::path& target) {
    return (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
}

// The name under which the process reaches the file of `fd`.
std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool folder_writable(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int create_temporary_beside(const fs::path& target, fs::path& temporary) {
    std::string name = temporary_pattern(target);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        temporary = name;
    }
    return fd;
}

int create_unnamed_beside(const fs::path& target, fs::path& temporary) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // A file system or kernel without unnamed files says so in one of these ways.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return create_temporary_beside(target, temporary);
        }
        return -1;
    }
    // The name is given through the descriptor's entry in /proc; without /proc it could not be.
    if (::access(descriptor_path(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return create_temporary_beside(target, temporary);
    }
    temporary.clear();
    return fd;
}

bool name_unnamed_beside(int fd, const fs::path& target, fs::path& temporary) {
    const std::string from = descriptor_path(fd);
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = temporary_pattern(target);
        std::generate(name.end() - 6, name.end(), [&] { return kLetters[letter(random)]; });
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void replace_file_atomically(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) {
            target = resolved;
        }
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        if (errno != ENOENT) {
            fail(target, errno);
        }
        replace_by_rename(target, nullptr, bytes);
        return;
    }
    // A file that may not be written stays as it is, as a write into it would have failed;
    // renaming over it would quietly replace it.
    if (::access(target.c_str(), W_OK) != 0) {
        fail(target, errno);
    }
    const bool single_regular_file = S_ISREG(old.st_mode) && old.st_nlink == 1;
    if (single_regular_file && folder_writable(target) &&
        replace_by_rename(target, &old, bytes) == Replaced::Done) {
        return;
    }
    write_in_place(target, bytes);
}

}  // namespace mirtak
