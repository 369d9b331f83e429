#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "import/import_limits.h"

namespace mirtak {

// A file written in pieces into a temporary file beside its target and renamed over the target
// only by commit(), so a failed import leaves no file, neither a partial one nor a stale name.
// The temporary file has no name until it is written out where the file system allows it
// (O_TMPFILE), so that not even a killed process leaves it behind; a named one is removed when the
// object is destroyed without commit(), and by remove_temporaries_on_termination_signals() on a
// signal. finish_writing() writes out the rest and closes the file, named but not yet renamed, so
// that several files can all be whole before the first is put in place; commit() does it first when
// it has not been done. Throws FileError, and ImportError for a file larger than `largest` bytes.
class ImportOutputFile {
  public:
    explicit ImportOutputFile(std::filesystem::path target, std::uint64_t largest = kLargestOutput);
    ~ImportOutputFile();
    ImportOutputFile(const ImportOutputFile&) = delete;
    ImportOutputFile& operator=(const ImportOutputFile&) = delete;

    void write(std::string_view text) {
        written_ += text.size();
        if (written_ > largest_) {
            too_large();
        }
        buffer_ += text;
        if (buffer_.size() >= kFlushSize) {
            flush();
        }
    }
    void finish_writing();
    void commit();

  private:
    static constexpr std::size_t kFlushSize = 1 << 20;

    [[noreturn]] void too_large() const;
    void flush();
    // Closes and removes the temporary file.
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty while the file has no name
    int remembered_ = -1;              // its slot in the files a signal removes
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t largest_;
    std::uint64_t written_ = 0;
};

}  // namespace mirtak
