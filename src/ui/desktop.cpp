#include "ui/desktop.h"

#include <QApplication>
#include <QDialog>

#include "app/app_startup.h"
#include "app/simulated_wiring.h"
#include "app/wiring.h"
#include "core/handler_guard.h"
#include "core/startup.h"
#include "ui/continue_window.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/window_look.h"
#include "ui/work_table_window.h"

namespace mirtak {

namespace {

constexpr int kClosePollMs = 100;

// Counts a running handler for as long as it runs, also when it throws.
class Running {
  public:
    explicit Running(int& count) : count_(count) { ++count_; }
    ~Running() { --count_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    int& count_;
};

}  // namespace

Desktop::Desktop(std::filesystem::path config_dir, PortMaker make_port)
    : app_(forms_, host_, std::move(config_dir),
           [this, make = std::move(make_port)] { return make(host_); }) {
    // Every window and dialog of the program in the one face; style sheets do not pass a window's
    // own font on to their widgets, the application's font reaches them all.
    QApplication::setFont(window_font());
    const Dispatch dispatch = [this](const std::function<void()>& input) { run_input(input); };
    host_.set_dispatcher(dispatch);
    host_.set_after_pump([this] { follow(); });
    host_.set_continue_shown([this](ContinueForm&) { follow(); });
    wire_controls(app_);

    form1_ = std::make_unique<TForm1>(app_, dispatch);
    host_.set_dialog_parent(form1_.get());
    form1_->on_close = [this] { return main_window_closing(); };
    form1_->on_key_down = [this](QWidget* target) {
        auto* box = dynamic_cast<CheckBox*>(control_of(target, app_.machine.form.controls()));
        if (box != nullptr && box->on_key_down) {
            run_input(box->on_key_down);
        }
    };
    form1_->on_key = [this](char key) { run_input([this, key] { key_typed(app_, key); }); };
    FormCreate(app_);
    form1_->show_channel(app_.machine.port_connection->channel().name());

    f_stop_ = std::make_unique<TF_stop>(forms_.F_stop, form1_.get(), dispatch);
    form2_ = std::make_unique<TForm2>(forms_.Form2, app_.preview, form1_.get());
    rab_stol_ = std::make_unique<TRab_stol>(forms_.Rab_stol, app_.table, form1_.get(), dispatch);
    rab_stol_->on_close = [this] {
        run_input([this] { guarded(host_, [this] { app_.table.FormClose(); }); });
    };

    focus_watch_ = QObject::connect(qApp, &QApplication::focusChanged,
                                    [this](QWidget*, QWidget* now) { focus_changed(now); });
    QObject::connect(&close_poll_, &QTimer::timeout, [this] { follow(); });
}

Desktop::~Desktop() {
    QObject::disconnect(focus_watch_);
    if (!closed_) {
        guarded(host_, [this] { FormClose(app_.machine); });
        closed_ = true;
    }
    FormDestroy(app_.machine);
}

bool Desktop::start() {
    if (host_.terminated()) {
        return false;
    }
    match_simulated_machine(app_.machine, default_switches());
    form1_->show();
    centre(*form1_);
    started_ = true;
    follow();
    return true;
}

void Desktop::set_close_check(std::function<bool()> check) {
    close_check_ = std::move(check);
    close_poll_.start(kClosePollMs);
}

void Desktop::request_close() {
    if (closed_) {
        return;
    }
    if (handlers_running_ > 0) {
        stop_running();
        close_pending_ = true;
        return;
    }
    form1_->close();
}

void Desktop::run_input(const std::function<void()>& input) {
    {
        const Running running(handlers_running_);
        // Every handler has its own guard; this one keeps anything else that a control's input
        // raises out of the event loop, which would end the program with the motors held.
        guarded(host_, input);
    }
    // The simulated machine is wired and geared as the settings now say, as the real one would be
    // by its owner after a change on the settings tab.
    if (handlers_running_ == 0) {
        match_simulated_machine(app_.machine, default_switches());
    }
    follow();
    if (handlers_running_ == 0 && close_pending_) {
        close_pending_ = false;
        form1_->close();
    }
}

void Desktop::follow() {
    if (close_check_ && !closed_ && close_check_()) {
        request_close();
    }
    if (!started_ || closed_) {
        return;
    }
    f_stop_->follow();
    form2_->follow();
    rab_stol_->follow();
    const std::string& focused = app_.machine.form.focused;
    if (focused != applied_focus_) {
        applied_focus_ = focused;
        if (QWidget* w = form1_->findChild<QWidget*>(QString::fromStdString(focused))) {
            w->setFocus();
        }
    }
}

void Desktop::stop_running() {
    app_.machine.state.stop_flag = true;
    // A question that waits for its answer would hold the handler open: it gets "НЕТ".
    if (forms_.F_stop.visible) {
        forms_.F_stop.Button2Click();
    }
    // So would a message box or the file dialog that waits for the operator: it is cancelled.
    if (auto* waiting = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        waiting->reject();
    }
}

bool Desktop::main_window_closing() {
    if (closed_) {
        return true;
    }
    if (handlers_running_ > 0) {
        stop_running();
        close_pending_ = true;
        return false;
    }
    guarded(host_, [this] { FormClose(app_.machine); });
    closed_ = true;
    f_stop_->hide();
    form2_->hide();
    rab_stol_->hide();
    QCoreApplication::quit();
    return true;
}

void Desktop::focus_changed(QWidget* now) {
    if (now == nullptr || now->window() != form1_.get()) {
        return;
    }
    const Control* c = control_of(now, app_.machine.form.controls());
    app_.machine.form.focused = c != nullptr ? c->name() : std::string();
    applied_focus_ = app_.machine.form.focused;
}

}  // namespace mirtak
