#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mirtak {

// A file the programs write (the port log of either, the console's pictures and reports): the
// bytes go into a file beside it that has no name until it is complete (a named temporary file
// where the file system has no unnamed ones), and only a complete file replaces it, by a rename.
// A run that ends early or fails to write leaves an older file as it was and no temporary file
// behind, also when it was killed (unless its file system has no unnamed files). A link is
// followed to the file it names; a device or pipe (/dev/null, /dev/stdout) is written into
// directly. Written from one thread at a time.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file the bytes go into; false with `error` set when the folder takes no new file.
    bool create(const std::filesystem::path& target, std::string& error);

    const std::filesystem::path& target() const { return target_; }

    // Buffered; the first failure is kept and reported by commit.
    void write(std::string_view bytes);

    // Writes what is buffered, brings the bytes to the disk and renames the file into place;
    // false with `error` set when any of it failed (the temporary file is then removed).
    bool commit(std::string& error);
    // The system's error code (errno) of the first failure of a write or of the commit; 0 while
    // none failed.
    int failure() const { return failure_; }

  private:
    void flush();
    // Writes `bytes` to the file unless a write has failed already.
    void write_out(std::string_view bytes);
    void discard();

    std::filesystem::path target_;
    std::filesystem::path destination_;  // target_ with its links followed; empty for a device
    std::filesystem::path temporary_;    // empty while the file has no name
    int fd_ = -1;
    int failure_ = 0;
    std::string buffer_;
};

}  // namespace mirtak
