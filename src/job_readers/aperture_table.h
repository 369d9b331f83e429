#pragma once

#include <array>

namespace mirtak {

// One aperture definition: index 1 the shape code (1.0 circle, 2.0 rectangle, anything else no
// usable shape), indices 2 to 10 its parameters in order; for a circle, index 2 the diameter.
struct ApertureEntry {
    static constexpr double kCircle = 1.0;
    static constexpr double kRectangle = 2.0;

    std::array<double, 10> values{};

    double operator[](int index) const { return values[static_cast<std::size_t>(index - 1)]; }
    double& operator[](int index) { return values[static_cast<std::size_t>(index - 1)]; }
    double shape() const { return (*this)[1]; }
    double diameter() const { return (*this)[2]; }

    bool operator==(const ApertureEntry&) const = default;
};

// The apertures by D-code 1 to 99 (there is no D-code 0). Starts all zeros and is never cleared:
// a file overwrites only what it defines.
class ApertureTable {
  public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 99;

    static bool holds(int d_code) { return d_code >= kFirst && d_code <= kLast; }
    // Only for a D-code that holds() accepts.
    const ApertureEntry& operator[](int d_code) const { return entries_[index(d_code)]; }
    ApertureEntry& operator[](int d_code) { return entries_[index(d_code)]; }

    bool operator==(const ApertureTable&) const = default;

  private:
    static std::size_t index(int d_code) { return static_cast<std::size_t>(d_code - kFirst); }
    std::array<ApertureEntry, kLast> entries_{};
};

}  // namespace mirtak
