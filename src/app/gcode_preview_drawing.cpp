#include "app/gcode_preview_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/drawing_colours.h"
#include "app/preview_grid.h"
#include "job_readers/gcode_arc.h"
#include "job_readers/gcode_error.h"
#include "job_readers/gcode_reader.h"

namespace mirtak {

namespace {

// The margin at the top and right, in mm, as the DXF preview keeps it.
constexpr double kMargin = 10;
// A pixel far outside any picture: where a wild value is held instead of overflowing.
constexpr double kFarPixel = 1e6;
// The half-length of the origin cross's arms, mm.
constexpr double kCrossArm = 10;

struct Box {
    double min_x = 0;
    double max_x = 0;
    double min_y = 0;
    double max_y = 0;

    void take(const GcodePoint& p) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
};

// The sink of the first pass: how far the moves reach in the plane. An arc reaches as far as its
// chords do at the default chord error, which no picture shows apart from the arc.
class ReachSink : public GcodeNullSink {
  public:
    explicit ReachSink(Box& box) : box_(box) {}
    void rapid(const GcodeRapid& move) override { box_.take(move.to); }
    void feed(const GcodeFeed& move) override { box_.take(move.to); }
    void arc(const GcodeArc& move) override {
        flatten_arc(move, [this](const GcodePoint& p) { box_.take(p); });
    }
    void go_home(const GcodeHome& home) override { box_.take(home.to); }

  private:
    Box& box_;
};

// Where the picture puts a point of the plane: `scale` pixels per mm, the box's lower-left corner
// on the picture's lower-left pixel, Y up, rounded to the nearest pixel.
class PreviewMap {
  public:
    PreviewMap(const Box& box, int width, int height) : box_(box), height_(height) {
        const double sx = width / (box.max_x - box.min_x + kMargin);
        const double sy = height / (box.max_y - box.min_y + kMargin);
        scale_ = std::min(sx, sy);
    }
    double scale() const { return scale_; }
    int pixels(double mm) const {
        return static_cast<int>(std::nearbyint(std::clamp(mm * scale_, -kFarPixel, kFarPixel)));
    }
    int row(int offset) const { return height_ - 1 - offset; }
    QPoint point(double x, double y) const {
        return {pixels(x - box_.min_x), row(pixels(y - box_.min_y))};
    }
    QPoint point(const GcodePoint& p) const { return point(p.x, p.y); }

  private:
    Box box_;
    int height_;
    double scale_ = 1;
};

// The sink of the second pass: each move a line from where it starts.
class DrawingSink : public GcodeNullSink {
  public:
    DrawingSink(Canvas& canvas, const PreviewMap& map) : canvas_(canvas), map_(map) {}
    void rapid(const GcodeRapid& move) override { line(GREY, move.from, move.to); }
    void feed(const GcodeFeed& move) override { line(RED, move.from, move.to); }
    void arc(const GcodeArc& move) override {
        canvas_.set_pen(RED, canvas_.pen_width());
        canvas_.move_to(map_.point(move.from));
        // Half a pixel is as close as a picture can show the arc; never closer than the job goes.
        const double chord_error = std::max(kDefaultChordError, 0.5 / map_.scale());
        flatten_arc(
            move, [this](const GcodePoint& p) { canvas_.line_to(map_.point(p)); }, chord_error);
    }
    void go_home(const GcodeHome& home) override { line(GREY, home.from, home.to); }

  private:
    void line(const QColor& colour, const GcodePoint& from, const GcodePoint& to) {
        canvas_.set_pen(colour, canvas_.pen_width());
        canvas_.move_to(map_.point(from));
        canvas_.line_to(map_.point(to));
    }

    Canvas& canvas_;
    const PreviewMap& map_;
};

}  // namespace

void draw_gcode_preview(Canvas& canvas, const std::filesystem::path& path,
                        const GcodeOptions& options, double table_x, double table_y) {
    Box box;
    box.take(options.start);
    box.take({table_x, table_y, 0});
    ReachSink reach(box);
    try {
        read_gcode_file(path, reach, options);
    } catch (const GcodeError&) {
        // The drawing pass meets the refused line again, once what comes before it is drawn.
    }

    const PreviewMap map(box, canvas.picture().width(), canvas.picture().height());
    const Canvas::PaintingSession painting(canvas);
    draw_preview_grid(canvas, map.row(0), [&map](int mm) { return map.pixels(mm); });

    canvas.set_pen(BLACK, canvas.pen_width());
    canvas.move_to(map.point(0, 0));
    for (const QPoint corner : {map.point(table_x, 0), map.point(table_x, table_y),
                                map.point(0, table_y), map.point(0, 0)}) {
        canvas.line_to(corner);
    }
    canvas.set_pen(BLUE, canvas.pen_width());
    canvas.move_to(map.point(-kCrossArm, 0));
    canvas.line_to(map.point(kCrossArm, 0));
    canvas.move_to(map.point(0, -kCrossArm));
    canvas.line_to(map.point(0, kCrossArm));

    DrawingSink drawing(canvas, map);
    read_gcode_file(path, drawing, options);
}

}  // namespace mirtak
