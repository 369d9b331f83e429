#include "ui/desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QIcon>

#include "app/job_file_choice.h"
#include "app/wiring.h"
#include "ui/close_message_filter.h"
#include "ui/continue_window.h"
#include "ui/main_window.h"
#include "ui/pictures.h"
#include "ui/preview_window.h"
#include "ui/stop_on_release.h"
#include "ui/window_look.h"
#include "ui/window_loss_filter.h"
#include "ui/work_table_window.h"

namespace mirtak {

namespace {

constexpr int kClosePollMs = 100;

}  // namespace

Desktop::Desktop(std::filesystem::path config_dir, RunPort port, WindowMotion motion)
    : run_(host_, std::move(config_dir), std::move(port)) {
    // Every window and dialog of the program in the one face; style sheets do not pass a window's
    // own font on to their widgets, the application's font reaches them all.
    QApplication::setFont(window_font());
    // The installed icon (share/icons/hicolor); where the program has not been installed, the same
    // picture drawn here.
    QApplication::setWindowIcon(QIcon::fromTheme("mirtak-cnc", program_icon()));
    const Dispatch dispatch = [this](const std::function<void()>& input) { run_input(input); };
    host_.set_dispatcher(dispatch);
    host_.set_after_pump([this] { follow(); });
    host_.set_continue_shown([this](ContinueForm&) { follow(); });

    form1_ = std::make_unique<TForm1>(app(), dispatch);
    host_.set_dialog_parent(form1_.get());
    form1_->on_close = [this] { return main_window_closing(); };
    // The main window's close while a box waits for the operator is a close like any other: the
    // box is cancelled and the job ends.
    close_message_ = std::make_unique<CloseMessageFilter>(*form1_, [this] { request_close(); });
    window_loss_ = std::make_unique<WindowLossFilter>(*form1_, [this] {
        window_lost_ = true;
        request_close();
    });
    if (auto* stop = form1_->findChild<QAbstractButton*>("B_stop")) {
        new StopOnRelease(*stop, machine().state.stop_flag);
    }
    form1_->on_key_down = [this](QWidget* target) {
        Control* control = control_of(target, machine().form.controls());
        run_input([control] { key_down(control); });
    };
    form1_->on_key = [this](char key) { run_input([this, key] { key_typed(app(), key); }); };
    // Esc stops what runs; with nothing running there is nothing to stop, and a stop left set
    // would swallow the next move.
    form1_->on_stop_key = [this] {
        if (run_.input_running()) {
            run_input([this] { stop_key(app()); });
        }
    };
    run_.start();
    // The window checks a job against the table before it starts and shows its progress.
    app().job_checks = JobChecks::window;
    if (motion == WindowMotion::motion_thread) {
        run_.make_steps_on_a_motion_thread();
    }
    form1_->show_channel(machine().port_connection->channel().name());

    Forms& forms = run_.forms();
    f_stop_ = std::make_unique<TF_stop>(forms.F_stop, form1_.get(), dispatch);
    form2_ = std::make_unique<TForm2>(forms.Form2, app().preview, form1_.get());
    rab_stol_ = std::make_unique<TRab_stol>(forms.Rab_stol, app().table, form1_.get(), dispatch);
    rab_stol_->on_close = [this] { run_input([this] { work_table_closed(app()); }); };

    focus_watch_ = QObject::connect(qApp, &QApplication::focusChanged,
                                    [this](QWidget*, QWidget* now) { focus_changed(now); });
    QObject::connect(&close_poll_, &QTimer::timeout, [this] { follow(); });
}

Desktop::~Desktop() {
    QObject::disconnect(focus_watch_);
    run_.tear_down();
}

bool Desktop::start() {
    if (host_.terminated()) {
        return false;
    }
    form1_->show();
    centre(*form1_);
    // The work table window shows once a refresh has found "Виртуальный стол" checked, not empty
    // for the moment before the first refresh.
    machine().forms.Rab_stol.visible = machine().form.CheckBox9.checked();
    started_ = true;
    follow();
    return true;
}

void Desktop::set_close_check(std::function<bool()> check) {
    close_check_ = std::move(check);
    close_poll_.start(kClosePollMs);
}

void Desktop::request_close() {
    if (closed()) {
        return;
    }
    if (run_.input_running()) {
        stop_running();
        close_pending_ = true;
        return;
    }
    form1_->close();
}

void Desktop::open_file(const std::string& path) {
    run_input([this, path] { open_given_file(app(), path); });
}

void Desktop::run_input(const std::function<void()>& input) {
    run_.input(input);
    follow();
    if (!run_.input_running() && close_pending_) {
        close_pending_ = false;
        form1_->close();
    }
}

void Desktop::follow() {
    if (close_check_ && !closed() && close_check_()) {
        request_close();
    }
    if (!started_ || closed()) {
        return;
    }
    f_stop_->follow();
    form2_->follow();
    rab_stol_->follow();
    const std::string& focused = machine().form.focused;
    if (focused != applied_focus_) {
        applied_focus_ = focused;
        if (QWidget* w = form1_->findChild<QWidget*>(QString::fromStdString(focused))) {
            w->setFocus();
        }
    }
}

void Desktop::stop_running() {
    run_.stop_running();
    // So would a message box or the file dialog that waits for the operator: it is cancelled.
    if (auto* waiting = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        waiting->reject();
    }
}

bool Desktop::main_window_closing() {
    if (closed()) {
        return true;
    }
    if (run_.input_running()) {
        stop_running();
        close_pending_ = true;
        return false;
    }
    run_.close();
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
    const Control* c = control_of(now, machine().form.controls());
    machine().form.focused = c != nullptr ? c->name() : std::string();
    applied_focus_ = machine().form.focused;
}

}  // namespace mirtak
