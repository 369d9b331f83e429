#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mirtak {

// What a reader could not carry over, counted by kind in the order the kinds were first met, so
// the importer can say what it left out instead of leaving it out silently; and apart from that,
// what it carried over only as its projection onto the XY plane, the plane it lay in being tilted
// against that one.
class Dropped {
  public:
    void count(const std::string& kind, std::size_t n = 1);
    const std::vector<std::pair<std::string, std::size_t>>& kinds() const { return kinds_; }

    void count_projected(const std::string& kind);
    const std::vector<std::pair<std::string, std::size_t>>& projected() const { return projected_; }

  private:
    std::vector<std::pair<std::string, std::size_t>> kinds_;
    std::vector<std::pair<std::string, std::size_t>> projected_;
};

}  // namespace mirtak
