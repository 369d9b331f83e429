#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/forms.h"
#include "ui/form_binding.h"

namespace Ui {
class TF_stop;
}

namespace mirtak {

// The continue window F_stop: the question, "ДА" and "НЕТ". Not modal; closing it without an
// answer only hides it until the waiting question shows it again.
class TF_stop : public QWidget {
  public:
    TF_stop(ContinueForm& model, QWidget* owner, const Dispatch& dispatch);
    ~TF_stop() override;
    TF_stop(const TF_stop&) = delete;
    TF_stop& operator=(const TF_stop&) = delete;

    // Shows or hides the window as the model says, at the model's width (wider for a question of
    // longer lines, and a line taller for each line after the first), centred on its owner each
    // time it appears.
    void follow();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize fitted_size() const;

    ContinueForm& model_;
    QWidget* owner_;
    std::unique_ptr<Ui::TF_stop> ui_;
};

}  // namespace mirtak
