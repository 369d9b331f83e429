#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mirtak {

// What a reader could not carry over, counted by kind in the order the kinds were first met, so
// the importer can say what it left out instead of leaving it out silently.
class Dropped {
  public:
    void count(const std::string& kind, std::size_t n = 1);
    const std::vector<std::pair<std::string, std::size_t>>& kinds() const { return kinds_; }

  private:
    std::vector<std::pair<std::string, std::size_t>> kinds_;
};

}  // namespace mirtak
