// mirtak-cnc: the desktop program, the main window on the machine.

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "common/output_file.h"
#include "core/termination_signals.h"
#include "ui/cnc_options.h"
#include "ui/cnc_run.h"
#include "ui/russian_dialogs.h"

namespace {

constexpr int EXIT_BAD_COMMAND_LINE = 2;
// Kept apart from 2, so a caller can tell a missing display from a refused option, folder or port
// log.
constexpr int EXIT_NO_DISPLAY = 3;

// Without a platform chosen, Qt needs an X or Wayland display; say so instead of aborting.
bool display_available() {
    // Only the presence of a variable counts: one set to an empty string passes as well.
    return std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("DISPLAY") != nullptr ||
           std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mirtak;
    install_termination_handlers();
    // Copied before QApplication is built, which takes Qt's own options out of argv; the parser
    // therefore sees those too.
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
    // Checked after help, version and option errors, so these are answered on a machine without a
    // display.
    if (!display_available()) {
        std::cerr << "mirtak-cnc: no display to open the window on (DISPLAY is not set)\n";
        return EXIT_NO_DISPLAY;
    }
    std::optional<OutputFile> port_log;
    std::string error;
    // The file is created only when a log was asked for; otherwise port_log stays empty and the
    // run gets a null pointer.
    if (o.port_log && !port_log.emplace().create(*o.port_log, error)) {
        std::cerr << "mirtak-cnc: cannot write the port log " << error << "\n";
        return EXIT_BAD_COMMAND_LINE;
    }

    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Closing or hiding the last window does not end the event loop by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // Needs the application object, which becomes the translators' parent; a failure is ignored
    // and leaves English texts.
    use_russian_dialogs();
    // The desktop entry the window's icon belongs to, for Wayland.
    QGuiApplication::setDesktopFileName("mirtak-cnc");

    // Declared after port_log and application, so it is destroyed before both.
    CncRun run(o, port_log ? &*port_log : nullptr);
    return run.run();
}
