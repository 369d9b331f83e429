#pragma once

#include <QPoint>
#include <filesystem>

#include "app/canvas.h"
#include "core/controls.h"
#include "job_readers/dxf_extents.h"

namespace mirtak {

// Where the DXF preview puts a drawing on a picture: `scale` pixels per mm, the smaller of the two
// that fit the extents with a 10 mm margin (a span of 0 leaves the other direction to decide), the
// drawing's lower-left corner on the picture's lower-left pixel (row H - 1, so the lowest line
// is inside the picture), the drawing's Y up, pixels truncated toward zero.
class DxfPreviewMap {
  public:
    // The scale a direction of no span takes, so that the other direction decides.
    static constexpr double kNoSpanScale = 214748363.0;

    DxfPreviewMap(const DxfExtents& extents, int width, int height);

    double scale() const { return scale_; }
    // The drawing point (x, y) mm on the picture.
    QPoint point(long double x, long double y) const;
    // A length of `mm` from the picture's lower-left corner: trunc(mm x scale).
    int pixels(long double mm) const;
    // The picture row `offset` pixels above the lowest one.
    int row(int offset) const;

  private:
    DxfExtents extents_;
    int height_;
    double scale_;
};

// Draws the DXF file on the canvas's picture, fitted to its size: the blue origin cross, the silver
// grid every 10 mm over 500 mm from the picture's lower-left corner, then each LINE, CIRCLE and ARC
// in black (an arc over its own sweep, a CIRCLE whole) and each POINT (a hole of the drilling job)
// as a small black circle, each reached by a red travel line while `travel` is checked (read at
// each entity) and by a move of the pen otherwise. The holes widen the extents. The file is read
// three times: for its extents, its holes and to draw. An invalid number ends the drawing there
// with ConversionError.
void draw_dxf_preview(Canvas& canvas, const std::filesystem::path& path, const CheckBox& travel);

}  // namespace mirtak
