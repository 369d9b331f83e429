#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace mirtak {

// The whole file as one buffer of pages of its own, read in place without a second copy. The
// rewrite walks the text once from its start, so the pages it has passed can go back to the system
// while the new text grows: the old and the new text are then not held whole at the same time.
class FileText {
  public:
    // Throws FileError, with the system's reason, when the file cannot be opened or read, and
    // std::bad_alloc when no room is left.
    explicit FileText(const std::filesystem::path& path);
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    std::string_view view() const { return {data_, size_}; }

    // Gives the whole pages before `offset` back to the system; the text there reads as NULs
    // afterwards, so it must not be read again.
    void release_before(std::size_t offset);

  private:
    void grow();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t released_ = 0;
};

}  // namespace mirtak
