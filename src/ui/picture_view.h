#pragma once

#include <QWidget>

namespace mirtak {

class Canvas;

// Shows a canvas's picture that lives elsewhere (the preview's or the work table's), unscaled from
// the top-left corner, and repaints only the part of it drawn on since it was last shown: a trace
// segment costs the repaint of its own few pixels, not of all the window shows.
class PictureView : public QWidget {
  public:
    explicit PictureView(QWidget* parent = nullptr);

    void set_canvas(Canvas* canvas);
    // Repaints what was drawn on the picture, or the whole picture when it was replaced, since the
    // last call.
    void follow();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Canvas* canvas_ = nullptr;
    // The picture's size when last repainted: a picture recreated at another size is repainted
    // whole, so that no part of the larger one stays shown past the smaller.
    QSize shown_size_;
};

}  // namespace mirtak
