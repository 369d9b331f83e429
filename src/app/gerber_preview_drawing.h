#pragma once

#include <QPoint>

#include "app/canvas.h"
#include "core/controls.h"
#include "job_readers/gerber_interpreter.h"
#include "job_readers/gerber_sink.h"

namespace mirtak {

// What the commands of a Gerber or drill file draw in the preview modes, whose values are already
// pixels: the point (X, Y) lies at (round X, H - round Y) on the canvas's picture of height H.
// Strokes, moves and holes widen gbr_max_x and gbr_max_y, circles by their quirk of 2I, flashes by
// their pad, drawn at the scale of the strokes; the preview fits the picture to them. `travel`
// ("холостые перемещ") is read at each move and hole.
class GerberPreviewSink : public GerberSink {
  public:
    // With `draws` false the sink only measures: the maxima widen as when drawing, and the canvas
    // is left alone, so the first pass of a preview, whose picture is thrown away, costs no paint.
    GerberPreviewSink(Canvas& canvas, const CheckBox& travel, bool draws = true)
        : canvas_(canvas), travel_(travel), draws_(draws) {}

    void select_aperture(GerberInterpreter& gbr, int n) override;
    void stroke(GerberInterpreter& gbr) override;
    void circle(GerberInterpreter& gbr) override;
    void move(GerberInterpreter& gbr) override;
    void flash(GerberInterpreter& gbr, const ApertureEntry& aperture) override;
    void hole(GerberInterpreter& gbr) override;

  private:
    QPoint at(double x, double y) const;

    Canvas& canvas_;
    const CheckBox& travel_;
    bool draws_;
};

// The silver grid every 10 mm over 500 mm at `scale` pixels per mm, the machine origin at the
// picture's lower-left corner.
void draw_gerber_grid(Canvas& canvas, double scale);

}  // namespace mirtak
