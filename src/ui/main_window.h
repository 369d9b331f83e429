#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/app.h"
#include "ui/form_binding.h"

namespace Ui {
class TForm1;
}

namespace mirtak {

class StatusPanels;

// The main window Form1: the four tabs, the status bar and the STOP over the tabs, laid out by
// TForm1.ui, every control of the form model bound to its widget.
class TForm1 : public QWidget {
  public:
    TForm1(App& app, const Dispatch& dispatch);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The caption, followed by the port channel the machine is driven through.
    void show_channel(const std::string& channel);

    // Asked when the window is to close; false keeps it open for now.
    std::function<bool()> on_close;
    // Every key the window sees, before the focused control gets it: first as a key going down
    // on the control it is meant for, then, for a character key, as that character.
    std::function<void(QWidget*)> on_key_down;
    std::function<void(char)> on_key;
    // Esc, wherever the focus is in the main window or the windows it owns (not in a dialog box,
    // where Esc cancels the box).
    std::function<void()> on_stop_key;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void set_pictures();
    void bind_status_bar();
    // The aperture grid's columns and rows, as the Gerber page draws them.
    void lay_out_aperture_grid();
    void show_title();

    App& app_;
    std::unique_ptr<Ui::TForm1> ui_;
    QString title_;
};

}  // namespace mirtak
