#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace mirtak {

// A table indexed from 1, as the machine numbers its axes (1 = X, 2 = Y, 3 = Z) and its phase
// patterns (1..8).
template <typename T, std::size_t N>
class OneBased {
  public:
    constexpr OneBased() = default;
    template <typename... V>
    constexpr OneBased(V... values) : items_{static_cast<T>(values)...} {}

    constexpr T& operator[](int i) {
        assert(i >= 1 && static_cast<std::size_t>(i) <= N);
        return items_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator[](int i) const {
        assert(i >= 1 && static_cast<std::size_t>(i) <= N);
        return items_[static_cast<std::size_t>(i - 1)];
    }

    constexpr bool operator==(const OneBased&) const = default;

  private:
    std::array<T, N> items_{};
};

template <typename T>
using AxisTable = OneBased<T, 3>;

}  // namespace mirtak
