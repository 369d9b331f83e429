#pragma once

#include <cstddef>
#include <cstdint>

namespace mirtak {

// Bounds on what one input file may make the importer do. Each lies far beyond any real board or
// drawing, so that a broken or hostile file is refused with its line instead of filling the disk,
// the memory or the hours.

// The fuzz targets build the importer with MIRTAK_FUZZ_BOUNDS: the bounds on work and output
// below are then a ten-thousandth of their size, those on points a hundredth, so that an input
// that reaches one is refused within a fraction of a second under the sanitizers instead of
// running past the fuzzer's timeout, and a copper layer cut by its clear objects stays within a
// few hundred inputs a second.
#ifdef MIRTAK_FUZZ_BOUNDS
inline constexpr std::uint64_t kWorkScale = 10000;
inline constexpr std::size_t kPointsScale = 100;
#else
inline constexpr std::uint64_t kWorkScale = 1;
inline constexpr std::size_t kPointsScale = 1;
#endif

// Elements one file hands on (strokes, pads, holes, lines, arcs, chords, region edges) or places
// (block references, copies of a step-and-repeat): a 100 MB copper layer comes to about six
// million, a machine drawing ten strokes a second would take two months for the limit.
inline constexpr std::uint64_t kMostElements = 50'000'000 / kWorkScale;
// Bytes of one written file: a 100 MB layer of strokes and pads or a 100 MB drawing is written in
// under 100 MB, a 100 MB layer whose pours are cleared round every pad in about 1 GB.
inline constexpr std::uint64_t kLargestOutput = (std::uint64_t{2} << 30) / kWorkScale;
// Points of one curve: the chords of an arc, the vertices of a polyline or polygon, the control
// points, knots and line ends of a spline.
inline constexpr std::size_t kMostPoints = 1'000'000 / kPointsScale;
// Points the cutting of one copper layer by its clear objects takes in, summed over every cut of
// a dark object by a clear one: the dark shape, what is taken away and the zone round it. A
// 100 MB layer whose pours are cleared round every pad takes some 150 million; a clear object
// that comes near many dark ones takes in its points at each of them, so a few lines of a file
// could otherwise keep the import busy for hours.
inline constexpr std::uint64_t kMostClippedPoints = 1'000'000'000 / kWorkScale;
// Nesting of block references, and of brackets and signs in a macro expression.
inline constexpr int kDeepestNesting = 32;
// Bytes of one line of a drill file, and of one line looked at when telling a file's dialect.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// Bytes of one Gerber block or extended command (a macro of a few thousand outline points is
// some 100 kB).
inline constexpr std::size_t kLongestBlock = std::size_t{1} << 24;
// Farthest from 0 a coordinate or size may lie, in millimetres: as the file gives it (beyond the
// size of the Earth, so that drawings in surveyed coordinates are still read and moved), and as
// it is written for the jobs (three orders of magnitude beyond any table, well within the jobs'
// step counts).
inline constexpr double kFarthestRead = 1e12;
inline constexpr double kFarthestWritten = 1e6;

// The elements one reading of a file has made, refused past kMostElements.
class ElementCount {
  public:
    // Counts `n` more; throws ImportError past the limit.
    void add(std::uint64_t n = 1) {
        count_ += n;
        if (count_ > kMostElements) {
            too_many();
        }
    }

  private:
    [[noreturn]] static void too_many();

    std::uint64_t count_ = 0;
};

// The points one copper layer's cutting has taken in, refused past `most` (kMostClippedPoints).
class ClippedPointCount {
  public:
    explicit ClippedPointCount(std::uint64_t most) : most_(most) {}

    // Counts `n` more; throws ImportError past the limit.
    void add(std::uint64_t n) {
        count_ += n;
        if (count_ > most_) {
            too_many();
        }
    }

  private:
    [[noreturn]] void too_many() const;

    std::uint64_t most_;
    std::uint64_t count_ = 0;
};

// Throws the ImportError of read_length for `value`.
[[noreturn]] void refuse_read_length(double value, const char* what);

// `value`, a coordinate or size in millimetres as the file gives it, when it is a number within
// kFarthestRead of 0; throws ImportError saying `what` it is otherwise. Inline: every coordinate
// of a board passes here.
inline double read_length(double value, const char* what) {
    if (!(value <= kFarthestRead && value >= -kFarthestRead)) {
        refuse_read_length(value, what);
    }
    return value;
}

// Throws the ImportError of written_length for `value`.
[[noreturn]] void refuse_written_length(double value, const char* what);

// `value`, a coordinate or size in millimetres as it is to be written, when it lies within
// kFarthestWritten of 0; throws ImportError saying `what` it is otherwise. Inline: every number
// of a drawing passes here.
inline double written_length(double value, const char* what) {
    if (!(value <= kFarthestWritten && value >= -kFarthestWritten)) {
        refuse_written_length(value, what);
    }
    return value;
}

// The whole number `value` of a file (a count, a code, a repeat) cut to its integer part as
// before, when it lies within `lowest` .. `highest`; throws ImportError saying `what` it is
// otherwise.
long whole_number(double value, long lowest, long highest, const char* what);

}  // namespace mirtak
