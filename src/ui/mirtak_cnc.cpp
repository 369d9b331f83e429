// mirtak-cnc: the desktop program, the main window on the machine.

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "core/config_folder.h"
#include "core/termination_signals.h"
#include "ui/cnc_options.h"
#include "ui/desktop.h"
#include "ui/russian_dialogs.h"

namespace {

constexpr int EXIT_BAD_COMMAND_LINE = 2;
constexpr int EXIT_NO_DISPLAY = 3;
constexpr int kLogFlushMs = 250;

// Without a platform chosen, Qt needs an X or Wayland display; say so instead of aborting.
bool display_available() {
    return std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("DISPLAY") != nullptr ||
           std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mirtak;
    install_termination_handlers();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCncOptions parsed = parse_cnc_options(args);
    if (!parsed.error.empty()) {
        std::cerr << "mirtak-cnc: " << parsed.error << "\n" << CNC_USAGE;
        return EXIT_BAD_COMMAND_LINE;
    }
    const CncOptions& o = parsed.options;
    if (o.help) {
        std::cout << CNC_USAGE;
        return 0;
    }
    if (o.version) {
        std::cout << "mirtak-cnc " << MIRTAK_VERSION << "\n";
        return 0;
    }
    if (const std::string e = folder_option_fault("--dir", o.dir); !e.empty()) {
        std::cerr << "mirtak-cnc: " << e << "\n";
        return EXIT_BAD_COMMAND_LINE;
    }
    if (!display_available()) {
        std::cerr << "mirtak-cnc: no display to open the window on (DISPLAY is not set)\n";
        return EXIT_NO_DISPLAY;
    }
    std::ofstream port_log;
    if (o.port_log) {
        port_log.open(*o.port_log);
        if (!port_log) {
            std::cerr << "mirtak-cnc: cannot write the port log " << *o.port_log << "\n";
            return EXIT_BAD_COMMAND_LINE;
        }
    }

    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    use_russian_dialogs();
    // The desktop entry the window's icon belongs to, for Wayland.
    QGuiApplication::setDesktopFileName("mirtak-cnc");

    RunPort port{make_channel(o.port)};
    if (port_log.is_open()) {
        // On the log's own thread, so that neither the motion thread nor the window waits on the
        // disk; each buffer goes to the file whole.
        port.log = [&port_log](std::string_view lines) { port_log << lines << std::flush; };
        port.log_writing = PortLog::Writing::own_thread;
    }
    const std::filesystem::path settings = config_folder(o.dir);
    std::cout << config_folder_line(settings) << std::endl;
    Desktop desktop(settings, std::move(port),
                    o.inline_motion ? WindowMotion::inline_steps : WindowMotion::motion_thread);
    // A termination signal closes the window as the operator would, FormClose releasing the motors.
    desktop.set_close_check(termination_requested);
    if (!desktop.start()) {
        return 1;
    }
    if (!o.inline_motion) {
        std::cout << desktop.ask_for_real_time() << std::endl;
    }
    if (o.dxf) {
        desktop.machine().form.name_files.set_text(*o.dxf);
    }
    // The log is written out a few times a second, also while a job runs, so a program that is
    // killed leaves all but its last moments on disk.
    QTimer log_flush;
    if (port_log.is_open()) {
        QObject::connect(&log_flush, &QTimer::timeout, [&desktop] { desktop.flush_port_log(); });
        log_flush.start(kLogFlushMs);
    }
    const int code = QApplication::exec();
    // A run that a signal ended exits as the shells report a process ended by that signal.
    return termination_signal() != 0 ? 128 + termination_signal() : code;
}
