#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "common/atomic_file.h"
#include "common/platform_error.h"

namespace mirtak {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWriteFailure = "Не удаётся записать файл";

// The attributes a new file takes over from the one it replaces; read-only never comes to this.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

[[noreturn]] void fail(const fs::path& target, DWORD error) {
    throw FileError(file_error_text(kWriteFailure, target) + ": " +
                    std::system_category().message(static_cast<int>(error)));
}

// Closes a file handle when it goes out of scope.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now and tells whether the close itself went well (the last error is kept).
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// Writes all of `bytes` at the file's position; 0 or the error of the failure.
DWORD write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

// The whole file from its start; false with the last error set when it cannot be read.
bool read_all(HANDLE file, std::string& out) {
    char buffer[1 << 14];
    for (;;) {
        DWORD got = 0;
        if (ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(buffer, got);
    }
}

// Makes the file hold exactly `bytes`, on the disk; 0 or the error of the failure.
DWORD write_contents(HANDLE file, std::string_view bytes) {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0) {
        return GetLastError();
    }
    if (const DWORD error = write_all(file, bytes); error != 0) {
        return error;
    }
    if (SetEndOfFile(file) == 0 || FlushFileBuffers(file) == 0) {
        return GetLastError();
    }
    return 0;
}

// Writes into the file itself where it cannot be replaced: the folder takes no new file, the file
// has other names, or another program holds it open. The old contents are read first, so that a
// write that fails part-way (a full disk) can put them back.
void write_in_place(const fs::path& target, std::string_view bytes) {
    FileHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string old;
    if (!file.valid() || !read_all(file.get(), old)) {
        fail(target, GetLastError());
    }
    if (const DWORD error = write_contents(file.get(), bytes); error != 0) {
        write_contents(file.get(), old);
        fail(target, error);
    }
    if (!file.close()) {
        fail(target, GetLastError());
    }
}

// A new file beside `target` that no one else has, with the given attributes; its handle, or an
// invalid one with the last error set.
HANDLE create_temporary(const fs::path& target, DWORD attributes, fs::path& temporary) {
    const std::wstring stem = L"." + target.filename().wstring() + L".tmp-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = target.parent_path() / (stem + std::to_wstring(attempt));
        const HANDLE file =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            temporary = name;
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return INVALID_HANDLE_VALUE;
        }
    }
    return INVALID_HANDLE_VALUE;
}

bool may_not_replace(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_WRITE_PROTECT;
}

// What became of an attempt to replace the file by a renamed temporary file.
enum class Replaced { Done, NotPossible };

// Writes the bytes into a temporary file with the old file's attributes, brings it to the disk
// and moves it over the target, the move itself written through to the disk. NotPossible when
// the folder takes no new file or the old one may not be replaced (nothing has changed then);
// throws on a failed write.
Replaced replace_by_rename(const fs::path& target, bool exists, DWORD old_attributes,
                           std::string_view bytes) {
    fs::path temporary;
    const DWORD kept = exists ? old_attributes & kKeptAttributes : 0;
    const DWORD attributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
    FileHandle file(create_temporary(target, attributes, temporary));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (exists && may_not_replace(error)) {
            return Replaced::NotPossible;
        }
        fail(target, error);
    }
    // Closed before anything else: an open file cannot be removed.
    DWORD error = write_all(file.get(), bytes);
    if (error == 0 && FlushFileBuffers(file.get()) == 0) {
        error = GetLastError();
    }
    if (!file.close() && error == 0) {
        error = GetLastError();
    }
    const auto give_up = [&temporary] {
        std::error_code ec;
        fs::remove(temporary, ec);
    };
    if (error != 0) {
        give_up();
        fail(target, error);
    }
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = GetLastError();
        give_up();
        if (exists && may_not_replace(error)) {
            return Replaced::NotPossible;
        }
        fail(target, error);
    }
    return Replaced::Done;
}

// Whether the file has other names than this one.
bool has_other_links(const fs::path& target) {
    FileHandle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0 &&
           info.nNumberOfLinks > 1;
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
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            fail(target, error);
        }
        replace_by_rename(target, false, 0, bytes);
        return;
    }
    // A file that may not be written stays as it is, as a write into it would have failed;
    // moving a new file over it would quietly replace it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        fail(target, ERROR_ACCESS_DENIED);
    }
    const bool single_regular_file =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !has_other_links(target);
    if (single_regular_file &&
        replace_by_rename(target, true, attributes, bytes) == Replaced::Done) {
        return;
    }
    write_in_place(target, bytes);
}

}  // namespace mirtak
