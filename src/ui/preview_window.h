#pragma once

#include <QWidget>
#include <memory>

#include "app/canvas.h"
#include "core/forms.h"

namespace Ui {
class TForm2;
}

namespace mirtak {

// The preview window Form2: one picture filling the client area. Shown at its outer size of
// 300 x 200 each time it appears; closing it hides it. The model keeps its client size.
class TForm2 : public QWidget {
  public:
    TForm2(PreviewForm& model, const Canvas& picture, QWidget* owner);
    ~TForm2() override;
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Visibility and focus as the model says; the picture repainted when it has changed.
    void follow();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void show_at_first_size();

    PreviewForm& model_;
    std::unique_ptr<Ui::TForm2> ui_;
    bool focus_given_ = false;
};

}  // namespace mirtak
