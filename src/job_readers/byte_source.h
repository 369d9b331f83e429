#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace mirtak {

// Where a reader's bytes come from: a file on disk for the jobs and previews, a stream for the
// tests and the fuzzers.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; 0 only at the end of the input. Throws FileError on a read error.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // The file the bytes come from, for messages; empty when they come from no named file.
    virtual std::string name() const { return {}; }
};

class StreamSource : public ByteSource {
  public:
    explicit StreamSource(std::istream& stream) : stream_(stream) {}
    std::size_t read(char* buffer, std::size_t size) override;

  private:
    std::istream& stream_;
};

// A regular file opened for reading. Throws FileError when it cannot be opened, and when it is no
// regular file: a FIFO would block the open until some writer came, and a device such as /dev/zero
// never ends.
class FileSource : public ByteSource {
  public:
    explicit FileSource(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* buffer, std::size_t size) override;
    std::string name() const override { return path_.string(); }

  private:
    std::filesystem::path path_;
    int fd_;
};

// The readers' existence test, done before a file is opened. A folder exists: opening it tells
// the operator it is no regular file, rather than that there is no such file.
bool job_file_exists(const std::filesystem::path& path);

}  // namespace mirtak
