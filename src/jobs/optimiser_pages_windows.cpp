#include <windows.h>

#include <cstring>

#include "jobs/optimiser_pages.h"

namespace mirtak::optimiser_pages {

std::size_t page_size() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

char* allocate(std::size_t bytes) {
    return static_cast<char*>(
        VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// Windows moves no block to a larger place of its own, so the contents are copied once.
char* grow(char* block, std::size_t old_bytes, std::size_t new_bytes) {
    char* larger = allocate(new_bytes);
    if (larger != nullptr) {
        std::memcpy(larger, block, old_bytes);
        release(block, old_bytes);
    }
    return larger;
}

// Pages taken back and committed again hold no memory until they are touched, and read as zeros.
void give_back(char* start, std::size_t bytes) {
    if (VirtualFree(start, bytes, MEM_DECOMMIT) != 0) {
        VirtualAlloc(start, bytes, MEM_COMMIT, PAGE_READWRITE);
    }
}

void release(char* block, std::size_t) {
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace mirtak::optimiser_pages
