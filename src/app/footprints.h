#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPen;

namespace mirtak {

// The pixels that small drawings of the painter cover, each found by drawing it once on a scratch
// picture. A solid, opaque, unsmoothed drawing between whole-pixel points covers pixels that
// depend only on where its points lie relative to one another, so the same drawing anywhere well
// inside a picture is the same pixels moved; a board of a million short tracks and pads repeats a
// few hundred such drawings.
class Footprints {
  public:
    // The farthest a point of a kept drawing may lie from its reference point, in pixels.
    static constexpr int kReach = 16;

    // A drawing: its kind, the pen's width, its points relative to its reference point and what
    // else it is drawn from.
    struct Key {
        int kind = 0;
        int pen_width = 1;
        std::array<int, 8> points{};
        double sweep = 0;
        bool operator==(const Key&) const = default;
    };
    // The pixels, relative to the reference point, and the box round them.
    struct Footprint {
        std::vector<QPoint> pixels;
        QRect box;
    };
    // Paints the drawing with its reference point at `origin`, the painter's pen set.
    using Draw = std::function<void(QPainter& painter, QPoint origin)>;

    // Whether a drawing with these relative points is small enough to be kept.
    static bool small(const Key& key);
    // The footprint kept for `key`; nullptr before it is added.
    const Footprint* find(const Key& key) const;
    // Finds and keeps the footprint of the drawing `key` names with `pen` (of the key's width),
    // which `draw` paints; `extent` is the box round its points, relative to the reference point.
    // Past a few thousand footprints the kept ones are let go, so that a drawing of many
    // different small shapes costs no more than a bounded store.
    const Footprint& add(const Key& key, const QPen& pen, QRect extent, const Draw& draw);

  private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, Footprint, KeyHash> kept_;
};

}  // namespace mirtak
