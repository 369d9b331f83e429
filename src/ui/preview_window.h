#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/canvas.h"
#include "core/forms.h"

namespace Ui {
class TForm2;
}

namespace mirtak {

// The preview window Form2: one picture filling the client area. Shown at its outer size of
// 300 x 200 each time it appears, beside the main window; closing it hides it. The
// model keeps the client size a preview's picture is made at: the window's own while it is shown,
// the one it will be shown at while it is hidden.
class TForm2 : public QWidget {
  public:
    TForm2(PreviewForm& model, Canvas& picture, QWidget* owner);
    ~TForm2() override;
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Visibility, focus and caption as the model says; the picture repainted when it has changed.
    void follow();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void show_at_outer_size();
    void learn_frame();
    QSize client_at_outer_size() const;

    PreviewForm& model_;
    std::unique_ptr<Ui::TForm2> ui_;
    bool focus_given_ = false;
    int drawings_shown_ = 0;
    // The caption last put on the window: the .ui file's title to begin with.
    std::string caption_shown_ = "Просмотр файла";
    // The frame's share of the outer size, once the window has known it.
    QSize frame_{0, 0};
};

}  // namespace mirtak
