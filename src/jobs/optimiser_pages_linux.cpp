/*
 * Blocks of pages mapped straight from the kernel, private and anonymous, so they start as zeros
 * and can be resized or partly emptied.
 */
#include "jobs/optimiser_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace mirtak::optimiser_pages {

std::size_t page_size() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

char* allocate(std::size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

char* grow(char* block, std::size_t old_bytes, std::size_t new_bytes) {
    // Moving remaps the pages without copying them; the old address is then invalid, so pointers
    // into the block must be renewed.
    void* pages = ::mremap(block, old_bytes, new_bytes, MREMAP_MAYMOVE);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void give_back(char* start, std::size_t bytes) {
    ::madvise(start, bytes, MADV_DONTNEED);
}

void release(char* block, std::size_t bytes) {
    ::munmap(block, bytes);
}

}  // namespace mirtak::optimiser_pages
