#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/board_sink.h"
#include "import/geometry.h"

namespace mirtak {

class ImportOutputFile;

// The first pass over a board file: where its copper lies, which round apertures it needs (in
// hundredths of a millimetre, the precision of the jobs' aperture definitions), and where its
// clear objects lie. Clear objects add no copper: they are not in the bounds.
class BoardSurvey : public BoardSink, public HoleSink {
  public:
    void stroke(Point from, Point to, double diameter) override;
    void area(const Area& area) override;
    void flash(Point at, double diameter) override;
    void full_circle(Point rightmost, double radius, double diameter) override;
    void polarity(bool clear) override;
    void hole(Point at, double diameter) override;

    Bounds bounds;
    std::vector<long> diameters;  // in the order of first use
    // The larger side of every pad that is not round, each once, in the order of first use: those
    // no larger than the pen are flashed as round pads.
    std::vector<long> pad_sizes;
    bool has_outlines = false;
    // Each clear object's box, in the file's order.
    std::vector<Bounds> clear_boxes;
    // The pen asked for, in mm; otherwise the finest round aperture.
    std::optional<double> pen;

  private:
    void use(double diameter);

    bool clear_ = false;
    std::shared_ptr<const PadShape> last_pad_;
};

// The larger side of the box round a pad, in hundredths of a millimetre.
long pad_size(const PadShape& pad);

// Where the board's page is put on the table: mirrored about x = mirror_axis / 2 when asked, then
// shifted by the offset.
struct Placement {
    bool mirror_x = false;
    double mirror_axis = 0;  // min_x + max_x of all the files together
    double dx = 0;
    double dy = 0;

    Point apply(Point p) const { return {(mirror_x ? mirror_axis - p.x : p.x) + dx, p.y + dy}; }
};

// The Gerber job's dialect: %ADD..C circular apertures, G54D.. selections, D01 strokes, D02
// moves, D03 flashes of round pads, coordinates in hundredths of a millimetre. Filled shapes are
// drawn round with the pen: the survey's finest round aperture unless another is asked for.
class GerberWriter {
  public:
    GerberWriter(ImportOutputFile& out, const BoardSurvey& survey, const Placement& placement);
    // A straight stroke of a round aperture.
    void stroke(Point from, Point to, double diameter);
    // A closed contour shifted by `shift`, drawn with the pen.
    void contour(const std::vector<Point>& closed, Point shift);
    void flash(Point at, double diameter);
    void full_circle(Point rightmost, double radius, double diameter);
    void finish();

    // The pen's diameter in hundredths of a millimetre.
    long pen() const { return pen_; }

  private:
    void select(long hundredths);
    void go(Point p, const char* d_code);
    void put(long x, long y, const char* d_code);

    ImportOutputFile& out_;
    Placement placement_;
    std::vector<long> apertures_;  // D10 on
    long pen_;
    long current_ = -1;
    bool drawing_mode_ = false;  // the last G command the job saw was G54
    bool have_point_ = false;
    long at_x_ = 0;
    long at_y_ = 0;
};

// The drill run's dialect: a tool table for the reader's eye, then X and Y in hundredths of a
// millimetre on every line, each line one hole.
class DrillWriter : public HoleSink {
  public:
    DrillWriter(ImportOutputFile& out, const BoardSurvey& survey, const Placement& placement);
    void hole(Point at, double diameter) override;
    void finish();

  private:
    ImportOutputFile& out_;
    const BoardSurvey& survey_;
    Placement placement_;
    long current_ = -1;
};

// A coordinate in hundredths of a millimetre as the jobs read it: they drop every sign, so a
// point left of or below 0 cannot be written, nor one beyond kFarthestWritten. Throws ImportError.
long hundredths(double mm, const char* axis);

}  // namespace mirtak
