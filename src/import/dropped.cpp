/*
 * Keeps one running total per kind by linear search; a new kind goes to the end, which preserves
 * the order.
 */
#include "import/dropped.h"

#include <algorithm>

namespace mirtak {

void Dropped::count(const std::string& kind, std::size_t n) {
    const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                                 [&](const auto& entry) { return entry.first == kind; });
    if (it == kinds_.end()) {
        kinds_.emplace_back(kind, n);
    } else {
        it->second += n;
    }
}

}  // namespace mirtak
