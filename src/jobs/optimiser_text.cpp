#include "jobs/optimiser_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>

#include "common/platform_error.h"
#include "formats/byte_source.h"

namespace mirtak {

namespace {

std::size_t page_size() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t whole_pages(std::size_t bytes) {
    const std::size_t page = page_size();
    return (bytes + page - 1) / page * page;
}

}  // namespace

FileText::FileText(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw FileError(file_error_text("Не удаётся открыть файл", path, EISDIR));
    }
    FileSource source(path);
    // Sized once from the file's length; should the file grow while it is read, the buffer grows.
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    capacity_ = whole_pages(ec || length == 0 ? 1 : static_cast<std::size_t>(length));
    void* pages =
        ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(pages);
    try {
        for (;;) {
            if (size_ == capacity_) {
                grow();
            }
            const std::size_t got = source.read(data_ + size_, capacity_ - size_);
            if (got == 0) {
                break;
            }
            size_ += got;
        }
    } catch (...) {
        ::munmap(data_, capacity_);
        throw;
    }
}

FileText::~FileText() {
    ::munmap(data_, capacity_);
}

void FileText::grow() {
    void* pages = ::mremap(data_, capacity_, 2 * capacity_, MREMAP_MAYMOVE);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(pages);
    capacity_ *= 2;
}

void FileText::release_before(std::size_t offset) {
    const std::size_t end = offset / page_size() * page_size();
    if (end > released_) {
        ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
        released_ = end;
    }
}

}  // namespace mirtak
