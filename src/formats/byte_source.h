#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>

namespace mirtak {

// Where a reader's bytes come from: a file on disk for the jobs and previews, a stream for the
// tests and the fuzzers.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; 0 only at the end of the input. Throws FileError on a read error.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class StreamSource : public ByteSource {
  public:
    explicit StreamSource(std::istream& stream) : stream_(stream) {}
    std::size_t read(char* buffer, std::size_t size) override;

  private:
    std::istream& stream_;
};

// A file opened for reading. Throws FileError when it cannot be opened.
class FileSource : public ByteSource {
  public:
    explicit FileSource(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* buffer, std::size_t size) override;

  private:
    std::filesystem::path path_;
    int fd_;
};

// The readers' existence test, done before a file is opened: a folder is no file.
bool job_file_exists(const std::filesystem::path& path);

}  // namespace mirtak
