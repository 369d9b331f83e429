#pragma once

#include <cstddef>

// The memory the optimiser holds a file's text in, taken from the system in whole pages: it can
// grow, and pages already read can go back to the system while the rest stays.
namespace mirtak::optimiser_pages {

std::size_t page_size();

// A block of `bytes` (whole pages) of zeros; nullptr when no room is left.
char* allocate(std::size_t bytes);

// The block made `new_bytes` long, its contents kept (it may move); nullptr when no room is left,
// and the block is then as it was.
char* grow(char* block, std::size_t old_bytes, std::size_t new_bytes);

// Gives the whole pages at `start` back to the system; they read as zeros afterwards.
void give_back(char* start, std::size_t bytes);

void release(char* block, std::size_t bytes);

}  // namespace mirtak::optimiser_pages
