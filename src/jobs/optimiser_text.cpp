/*
 * Loads a file into one block of whole pages, then lets the front of it go. The constructor does
 * all the reading and ends in a complete text or an exception. After that release_before only
 * moves forward, with released_ marking how far pages were given back.
 */
#include "jobs/optimiser_text.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>

#include "common/platform_error.h"
#include "job_readers/byte_source.h"
#include "jobs/optimiser_pages.h"

namespace mirtak {

namespace {

// Rounds up: with pages of 4096 bytes, 1 gives 4096 and 4097 gives 8192.
std::size_t whole_pages(std::size_t bytes) {
    const std::size_t page = optimiser_pages::page_size();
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
    // An unknown or zero length still gets one page, since doubling a capacity of 0 would never
    // make room.
    capacity_ = whole_pages(ec || length == 0 ? 1 : static_cast<std::size_t>(length));
    data_ = optimiser_pages::allocate(capacity_);
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
    try {
        for (;;) {
            // With no room left a read could bring only 0 bytes, which would pass for the end of
            // the file.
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
        // The destructor does not run when the constructor throws, so the block is released here.
        optimiser_pages::release(data_, capacity_);
        throw;
    }
}

FileText::~FileText() {
    optimiser_pages::release(data_, capacity_);
}

void FileText::grow() {
    char* pages = optimiser_pages::grow(data_, capacity_, 2 * capacity_);
    if (pages == nullptr) {
        throw std::bad_alloc();
    }
    data_ = pages;
    capacity_ *= 2;
}

void FileText::release_before(std::size_t offset) {
    const std::size_t page = optimiser_pages::page_size();
    // Rounded down, so the page that holds offset itself stays.
    const std::size_t end = offset / page * page;
    if (end > released_) {
        optimiser_pages::give_back(data_ + released_, end - released_);
        released_ = end;
    }
}

}  // namespace mirtak
