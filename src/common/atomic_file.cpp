#include "common/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "common/platform_error.h"

namespace mirtak {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWriteFailure = "Не удаётся записать файл";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string random_suffix() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        out += kDigits[generator() % 16];
    }
    return out;
}

// A new file next to `target` that no one else has, open for writing.
FilePtr create_temporary(const fs::path& target, fs::path& temporary) {
    constexpr int kAttempts = 100;
    for (int attempt = 0;; ++attempt) {
        temporary =
            target.parent_path() / ("." + target.filename().string() + ".tmp-" + random_suffix());
        FilePtr f(std::fopen(temporary.string().c_str(), "wbx"));
        if (f) {
            return f;
        }
        if (errno != EEXIST || attempt + 1 == kAttempts) {
            throw FileError(file_error_text(kWriteFailure, target, errno));
        }
    }
}

// Writes the bytes and makes sure they are on the disk before the file is renamed into place.
int write_and_flush(FilePtr f, std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
        std::fflush(f.get()) != 0 || ::fsync(::fileno(f.get())) != 0) {
        return errno;
    }
    if (std::fclose(f.release()) != 0) {
        return errno;
    }
    return 0;
}

}  // namespace

void replace_file_atomically(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) {
            target = resolved;
        }
    }
    // A file that may not be written stays as it is, as a write into it would have failed;
    // renaming over it would quietly replace it.
    if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) {
        throw FileError(file_error_text(kWriteFailure, target, errno));
    }
    fs::path temporary;
    FilePtr f = create_temporary(target, temporary);
    if (const int error = write_and_flush(std::move(f), bytes); error != 0) {
        fs::remove(temporary, ec);
        throw FileError(file_error_text(kWriteFailure, target, error));
    }
    const fs::file_status old_status = fs::status(target, ec);
    if (!ec && fs::exists(old_status)) {
        fs::permissions(temporary, old_status.permissions(), ec);
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        const int error = ec.value();
        fs::remove(temporary, ec);
        throw FileError(file_error_text(kWriteFailure, target, error));
    }
}

}  // namespace mirtak
