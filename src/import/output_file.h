#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mirtak {

// A file written in pieces into a temporary file beside its target and renamed over the target
// only by commit(), so a failed import leaves no file, neither a partial one nor a stale name.
// finish_writing() writes out the rest and closes the temporary file without renaming it, so that
// several files can all be whole before the first is put in place. Destroyed without commit(), it
// removes the temporary file. Throws FileError.
class ImportOutputFile {
  public:
    explicit ImportOutputFile(std::filesystem::path target);
    ~ImportOutputFile();
    ImportOutputFile(const ImportOutputFile&) = delete;
    ImportOutputFile& operator=(const ImportOutputFile&) = delete;

    void write(std::string_view text);
    void finish_writing();
    void commit();

  private:
    void flush();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
    std::string buffer_;
};

}  // namespace mirtak
