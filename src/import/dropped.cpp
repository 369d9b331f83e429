/*
 * Keeps two separate tallies by kind through one helper, which searches the list from its start
 * and appends a kind it has not met, so each list stays in order of first meeting.
 */
#include "import/dropped.h"

#include <algorithm>

namespace mirtak {
namespace {

void add(std::vector<std::pair<std::string, std::size_t>>& counts, const std::string& kind,
         std::size_t n) {
    const auto it = std::find_if(counts.begin(), counts.end(),
                                 [&](const auto& entry) { return entry.first == kind; });
    if (it == counts.end()) {
        counts.emplace_back(kind, n);
    } else {
        it->second += n;
    }
}

}  // namespace

void Dropped::count(const std::string& kind, std::size_t n) {
    add(kinds_, kind, n);
}

void Dropped::count_projected(const std::string& kind) {
    add(projected_, kind, 1);
}

}  // namespace mirtak
