#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/machine_run.h"
#include "ui/qt_host.h"

class QWidget;

namespace mirtak {

class TForm1;
class TF_stop;
class TForm2;
class TRab_stol;
class CloseMessageFilter;
class WindowLossFilter;

// Where the window's steps are made.
enum class WindowMotion {
    motion_thread,  // on a thread of their own, which painting cannot hold back
    inline_steps,   // on the interface thread, between the pumps of its event loop
};

// The desktop program: the Qt host, the run on the machine, and the four windows,
// created in their order (Form1, whose creation runs FormCreate, then F_stop, Form2, Rab_stol).
// Every way the main window closes runs FormClose; a close asked for while a handler runs stops
// the machine first and closes the window as soon as the handler has returned.
class Desktop {
  public:
    Desktop(std::filesystem::path config_dir, RunPort port,
            WindowMotion motion = WindowMotion::motion_thread);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Shows the main window centred on the desktop; false when start-up asked the program to end.
    bool start();

    // The program is to end: a running motion stops (an open continue question is answered
    // "НЕТ", a waiting message box or file dialog is cancelled) and the main window closes
    // through FormClose once no handler runs any more.
    void request_close();
    // Asked after every pump and every 100 ms when idle; true asks for the close above. The
    // termination signals hang here.
    void set_close_check(std::function<bool()> check);
    bool closed() const { return run_.closed(); }
    // Whether another client of the display destroyed the main window; the program then ends as
    // if asked to (request_close).
    bool window_lost() const { return window_lost_; }
    // A library ends the process under the event loop: MachineRun::end_at_exit.
    bool end_at_exit() { return run_.end_at_exit(); }

    // A file given to the program to open, taken on the file page of its kind as the operator's
    // input (open_given_file).
    void open_file(const std::string& path);

    QtHost& host() { return host_; }
    App& app() { return run_.app(); }
    Machine& machine() { return run_.machine(); }
    void flush_port_log() { run_.flush_port_log(); }
    // The motion thread asks for real-time scheduling; the line that says what it got (empty
    // when the steps are made inline).
    std::string ask_for_real_time() { return run_.ask_for_real_time(); }
    TForm1& form1() { return *form1_; }
    TF_stop& f_stop() { return *f_stop_; }
    TForm2& form2() { return *form2_; }
    TRab_stol& rab_stol() { return *rab_stol_; }

  private:
    void run_input(const std::function<void()>& input);
    // The windows follow the parts of the model that are plain fields: which windows are shown,
    // the continue window's width, the focus, the pictures.
    void follow();
    void stop_running();
    bool main_window_closing();
    void focus_changed(QWidget* now);

    QtHost host_;
    MachineRun run_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TF_stop> f_stop_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TRab_stol> rab_stol_;
    std::unique_ptr<CloseMessageFilter> close_message_;
    std::unique_ptr<WindowLossFilter> window_loss_;

    bool close_pending_ = false;
    bool window_lost_ = false;
    bool started_ = false;
    std::string applied_focus_;
    std::function<bool()> close_check_;
    QTimer close_poll_;
    QMetaObject::Connection focus_watch_;
};

}  // namespace mirtak
