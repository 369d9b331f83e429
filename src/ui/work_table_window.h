#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/work_table.h"
#include "core/forms.h"
#include "ui/form_binding.h"

namespace Ui {
class TRab_stol;
}

namespace mirtak {

// The work table window Rab_stol: the zoom tool bar and the scroll box with the table's image.
class TRab_stol : public QWidget {
  public:
    TRab_stol(WorkTableForm& model, WorkTable& table, QWidget* owner, const Dispatch& dispatch);
    ~TRab_stol() override;
    TRab_stol(const TRab_stol&) = delete;
    TRab_stol& operator=(const TRab_stol&) = delete;

    // Visibility and scroll range as the model says, the title as the work table's caption; the
    // image repainted when it has changed.
    void follow();

    // The window's closing, run as the handler of its close.
    std::function<void()> on_close;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    WorkTableForm& model_;
    const WorkTable& table_;
    std::unique_ptr<Ui::TRab_stol> ui_;
    std::string shown_caption_;
    bool shown_before_ = false;
    // Placed before a window manager had framed the window: placed again once the frame is known,
    // so that the title bar, too, lies on the screen. A window manager frames a window a moment
    // after it is shown and tells no event of it, so the frame is looked for a few times.
    void place_again_when_framed();
    int frame_looks_left_ = 0;
};

}  // namespace mirtak
