/*
 * Holds the failing side of the limit checks: the header's inline tests call in here only once a
 * limit is passed, and these functions word the message and throw. The errors name no place in the
 * file; at_place adds it where a reader's step runs under it. Only whole_number does its own test
 * and conversion.
 */
#include "import/import_limits.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "import/import_error.h"

namespace mirtak {
namespace {

// A number as a message shows it: "%g", so that 1e300 stays short.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// 50000000 as "50 000 000".
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted space does not shift the places still to come: 50000000
    // gets one at 5, then at 2. Stopping at 3 keeps "100" free of a leading space.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, " ");
    }
    return digits;
}

}  // namespace

void ElementCount::too_many() {
    throw ImportError("больше " + grouped(kMostElements) +
                      " элементов (штрихов, площадок, отверстий, отрезков): столько не бывает ни "
                      "в одной плате или чертеже");
}

void ClippedPointCount::too_many() const {
    throw ImportError("вырезка меди прозрачными объектами взяла бы больше " + grouped(most_) +
                      " точек контуров: столько не бывает ни в одной плате");
}

void refuse_read_length(double value, const char* what) {
    // NaN fails both comparisons in read_length and so arrives here as well, where a distance
    // would make no sense.
    if (std::isnan(value)) {
        throw ImportError(std::string(what) + " — не число");
    }
    throw ImportError(std::string(what) + " " + shown(value) +
                      " мм лежит дальше 1 000 000 км от нуля");
}

void refuse_written_length(double value, const char* what) {
    throw ImportError(std::string(what) + " " + shown(value) +
                      " мм лежит дальше 1 км от нуля: такого стола нет");
}

long whole_number(double value, long lowest, long highest, const char* what) {
    // The test must precede the cast, which is undefined for NaN or a value outside long. With
    // limits 1 and 99, 99.9 passes and becomes 99, but 0.9 is refused.
    if (!(value >= static_cast<double>(lowest) && value < static_cast<double>(highest) + 1)) {
        throw ImportError(std::string(what) + " " + shown(value) + ": допустимо от " +
                          std::to_string(lowest) + " до " + std::to_string(highest));
    }
    return static_cast<long>(value);
}

}  // namespace mirtak
