/*
 * Keeps the pixels of small drawings so that a repeated one need not be painted again. A caller
 * tests a key with `small`, looks it up with `find`, and on nullptr calls `add`, which paints the
 * drawing on a scratch image and stores what changed. Neither `find` nor `add` checks the size
 * itself.
 */
#include "app/footprints.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace mirtak {

namespace {

// Room round a kept drawing on the scratch picture for the widest pen and its round ends.
constexpr int kPenRoom = 8;
constexpr std::size_t kMostKept = 4096;

}  // namespace

bool Footprints::small(const Key& key) {
    return key.pen_width <= kPenRoom && std::all_of(key.points.begin(), key.points.end(),
                                                    [](int v) { return std::abs(v) <= kReach; });
}

std::size_t Footprints::KeyHash::operator()(const Key& key) const {
    std::size_t h = std::hash<double>()(key.sweep);
    const auto mix = [&h](int v) { h = h * 31 + static_cast<std::size_t>(v); };
    mix(key.kind);
    mix(key.pen_width);
    for (const int v : key.points) {
        mix(v);
    }
    return h;
}

const Footprints::Footprint* Footprints::find(const Key& key) const {
    const auto found = kept_.find(key);
    return found == kept_.end() ? nullptr : &found->second;
}

const Footprints::Footprint& Footprints::add(const Key& key, const QPen& pen, QRect extent,
                                             const Draw& draw) {
    // Emptying the store invalidates pointers and references handed out earlier; don't hold one
    // across a call to `add`.
    if (kept_.size() >= kMostKept) {
        kept_.clear();
    }
    const QRect room = extent.adjusted(-kPenRoom, -kPenRoom, kPenRoom, kPenRoom);
    QImage scratch(room.size(), QImage::Format_RGB32);
    // The pen's colour does not change which pixels it covers; the background only has to differ.
    const QRgb background =
        pen.color().rgb() == qRgb(0, 0, 0) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    scratch.fill(background);
    // Puts the room's top left corner at pixel (0, 0). With an extent starting at (0, 0) the
    // origin is (8, 8), and scratch pixel (8, 8) is kept as (0, 0).
    const QPoint origin = -room.topLeft();
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&scratch);
        painter.setPen(pen);
        draw(painter, origin);
    }
    Footprint footprint;
    for (int y = 0; y < scratch.height(); ++y) {
        for (int x = 0; x < scratch.width(); ++x) {
            if (scratch.pixel(x, y) != background) {
                footprint.pixels.emplace_back(QPoint(x, y) - origin);
                footprint.box |= QRect(footprint.pixels.back(), QSize(1, 1));
            }
        }
    }
    return kept_.emplace(key, std::move(footprint)).first->second;
}

}  // namespace mirtak
