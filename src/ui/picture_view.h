#pragma once

#include <QImage>
#include <QWidget>

namespace mirtak {

// Shows a picture that lives elsewhere (the preview's or the work table's), unscaled from the
// top-left corner, and repaints only when the picture has changed since it was last shown.
class PictureView : public QWidget {
  public:
    explicit PictureView(QWidget* parent = nullptr);

    void set_picture(const QImage* picture);
    // Repaints when the picture was drawn on or replaced since the last call.
    void follow();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage* picture_ = nullptr;
    qint64 shown_key_ = 0;
};

}  // namespace mirtak
