#include "ui/cnc_run.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "common/output_file.h"
#include "common/platform_error.h"
#include "core/config_folder.h"
#include "core/termination_signals.h"
#include "port/channel_factory.h"
#include "ui/desktop.h"
#include "ui/window_loss_filter.h"

namespace mirtak {

namespace {

constexpr int kLogFlushMs = 250;

// The run that an exit() under the event loop ends; one at a time.
CncRun* running = nullptr;

// One line on stderr about how the program ended.
void say(std::string_view why) {
    std::cerr << "mirtak-cnc: " << why << std::endl;
}

}  // namespace

CncRun::CncRun(const CncOptions& options, OutputFile* port_log)
    : options_(options), port_log_(port_log), interface_thread_(std::this_thread::get_id()) {
    RunPort port{make_channel(options_.port, options_.direct_base)};
    port.motors = options_.motors;
    if (any_motor_modelled(options_.motors) && simulated_machine_of(*port.channel) == nullptr) {
        say("--sim-motor models the simulated machine's motors only, and " + port.channel->name() +
            " is a real port: its motors are not modelled");
    }
    if (port_log_ != nullptr) {
        // On the log's own thread, so that neither the motion thread nor the window waits on the
        // disk.
        port.log = [file = port_log_](std::string_view lines) { file->write(lines); };
        port.log_writing = PortLog::Writing::own_thread;
    }
    const std::filesystem::path settings = config_folder(options_.dir);
    std::cout << config_folder_line(settings) << std::endl;
    desktop_ = std::make_unique<Desktop>(
        settings, std::move(port),
        options_.inline_motion ? WindowMotion::inline_steps : WindowMotion::motion_thread);
    // A termination signal closes the window as the operator would, FormClose releasing the motors.
    desktop_->set_close_check(termination_requested);
    // Registered after the window system's library has started, so that it runs before whatever
    // that library leaves to the exit.
    [[maybe_unused]] static const bool at_exit = std::atexit(end_under_exit) == 0;
    running = this;
}

CncRun::~CncRun() {
    if (running == this) {
        running = nullptr;
    }
}

int CncRun::run() {
    if (!desktop_->start()) {
        return finish(1);
    }
    if (!options_.inline_motion) {
        std::cout << desktop_->ask_for_real_time() << std::endl;
    }
    if (options_.dxf) {
        desktop_->machine().form.name_files.set_text(*options_.dxf);
    }
    // Once the window is up, so that a question about the file stands over it.
    if (options_.file) {
        QTimer::singleShot(0, [this] { desktop_->open_file(*options_.file); });
    }
    // The log's lines go on to its file a few times a second, also while a job runs, rather than
    // waiting for a full buffer.
    if (port_log_ != nullptr) {
        QObject::connect(&log_flush_, &QTimer::timeout, [this] { desktop_->flush_port_log(); });
        log_flush_.start(kLogFlushMs);
    }
    return finish(QApplication::exec());
}

int CncRun::finish(int code) {
    running = nullptr;
    log_flush_.stop();
    const bool window_lost = desktop_->window_lost();
    // The port object goes, and the log's last lines reach its file.
    desktop_.reset();
    if (window_lost) {
        say("главное окно уничтожено другой программой дисплея: станок остановлен, окно закрыто");
        code = code == 0 ? 1 : code;
    }
    if (!put_port_log_in_place()) {
        code = code == 0 ? 1 : code;
    }
    // A run that a signal ended exits as the shells report a process ended by that signal.
    return termination_signal() != 0 ? 128 + termination_signal() : code;
}

void CncRun::end_under_exit() {
    if (running != nullptr) {
        CncRun* run = running;
        running = nullptr;
        run->end_at_exit();
    }
}

void CncRun::end_at_exit() {
    // From another thread the interface thread goes on meanwhile, and only the motion is stopped
    // (the armed port's release follows); the machine is the interface thread's.
    if (std::this_thread::get_id() != interface_thread_) {
        desktop_->machine().state.stop_flag = true;
        return;
    }
    const bool released = desktop_->end_at_exit();
    const std::string why = display_connection_broken() ? "связь с дисплеем прервана"
                                                        : "программу завершила библиотека";
    say(why + (released ? ": станок остановлен, двигатели и шпиндель отключены"
                        : ": станок остановлен, но отключить двигатели не удалось"));
    put_port_log_in_place();
}

bool CncRun::put_port_log_in_place() {
    std::string error;
    if (port_log_ == nullptr || port_log_->commit(error)) {
        return true;
    }
    say(file_error_text("Не удаётся записать журнал порта", port_log_->target(),
                        port_log_->failure()));
    return false;
}

}  // namespace mirtak
