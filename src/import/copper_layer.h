#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "import/board_sink.h"
#include "import/board_writer.h"
#include "import/clear_index.h"
#include "import/dropped.h"
#include "import/import_limits.h"
#include "import/polygon_clip.h"

namespace mirtak {

// A board layer's copper as the marker draws it, between the Gerber reader and the writer.
//
// A clear object takes copper away from every dark object before it. The survey has the clear
// objects' boxes, so a dark object that no later clear object comes near is written at once; one
// that some do is held until the last of them has been read, each taken away from it as it comes,
// so only what is still to be cut is ever held. A stroke keeps the pieces of its centre line
// that stay at least half its width away from what is cleared; a pad or a filled shape becomes
// what is left of it.
//
// Filled shapes are drawn round with the pen, their outline moved inwards by the pen's radius so
// that the copper keeps its size. A pad no larger than the pen is flashed instead; a shape, or a
// part of one, narrower than the pen, which would vanish inwards, is drawn along its own edge and
// counted in `notes`.
class CopperLayer : public BoardSink {
  public:
    // Throws ImportError once its cutting has taken in more than `most_clipped_points`.
    CopperLayer(GerberWriter& out, const BoardSurvey& survey, double tolerance, Dropped& notes,
                std::uint64_t most_clipped_points = kMostClippedPoints);

    void stroke(Point from, Point to, double diameter) override;
    void area(const Area& area) override;
    void flash(Point at, double diameter) override;
    void full_circle(Point rightmost, double radius, double diameter) override;
    void polarity(bool clear) override;

    // Writes whatever is still held; at the end of the file.
    void finish();

  private:
    // A dark object that clear objects still to come will cut.
    struct Held {
        enum class Kind { stroke, flash, area } kind;
        std::vector<Segment> pieces;  // of a stroke's centre line
        Segment whole;                // the stroke as it came
        double diameter = 0;          // of a stroke or a flash
        Point at;                     // of a flash
        Area area;
        // What is left of a flash or an area, and of it shrunk by the pen's radius, which is the
        // whole shrunk less the clear shapes grown by the radius; the clear shapes still to be
        // taken away, in batches that grow with the shape.
        Contours shape;
        Contours inset;
        double whole_area = 0;
        Contours pending;
        Contours pending_grown;
        std::size_t shape_points = 0;
        std::size_t pending_points = 0;
        bool cut = false;
        std::vector<std::uint32_t> clears;  // the clear objects that come near it, in order
        std::size_t next = 0;
    };
    // A clear object, its shape worked out when a held object first needs it.
    struct Clear {
        bool round = false;  // a stroke or a flash of a round aperture
        Point from;
        Point to;
        double radius = 0;
        Area area;
        Contours shape;
        bool has_shape = false;
    };
    // How a pad of one aperture is drawn, worked out once for all its flashes.
    struct PadDrawing {
        long flash = -1;  // the diameter it is flashed with, in hundredths; or drawn:
        Contours contours;
        std::vector<const char*> notes;
    };

    // Whether clear objects still to come meet `box`; they are left in found_.
    bool near_clear(const Bounds& box);
    void hold(Held h);
    void clear(Clear& c);
    // A round aperture's clear stroke from `from` to `to` (a flash where they are one point).
    void clear_round(Point from, Point to, double diameter);
    const Contours& shape_of_clear(Clear& c) const;
    void take_away(Held& h, Clear& c);
    void apply_pending(Held& h);
    void write(Held& h);
    void draw(const Area& area);
    PadDrawing pen_drawing(const Contours& shape, Contours inset, bool convex) const;
    Contours inset_of(const Contours& shape) const;
    void write_drawing(const PadDrawing& d, Point shift);

    GerberWriter& out_;
    double tolerance_;
    Dropped& notes_;
    ClearIndex index_;
    bool any_clear_;
    double pen_radius_;
    bool clear_ = false;
    std::uint32_t clears_read_ = 0;
    std::vector<std::uint32_t> found_;
    std::uint64_t next_id_ = 0;
    std::map<std::uint64_t, Held> held_;
    // The next clear object each held object waits for.
    using Wait = std::pair<std::uint32_t, std::uint64_t>;
    std::priority_queue<Wait, std::vector<Wait>, std::greater<>> waits_;
    std::map<std::shared_ptr<const PadShape>, PadDrawing> pads_;
    // Each cut costs as much as the points it takes in, however few elements the file has.
    ClippedPointCount clipped_;
    // The pad drawn last: most flashes follow one of the same aperture.
    const PadShape* last_pad_ = nullptr;
    const PadDrawing* last_drawing_ = nullptr;
};

}  // namespace mirtak
