// Pictures of the desktop program as the operator sees it, for a person to look at: each tab of
// the main window, the continue window over it, the preview window and the work table window.
// Run under a real X server (xvfb-run): ui_screenshots OUTPUT_FOLDER CONFIG_FOLDER DXF_FILE

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <string>

#include "port/channel_factory.h"
#include "ui/continue_window.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/work_table_window.h"

namespace {

using namespace mirtak;

// Lets the windows paint, then takes the screen where the window stands.
bool shoot(QWidget& window, const std::filesystem::path& file) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QRect r = window.frameGeometry();
    const QPixmap picture =
        QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
        std::cerr << "ui_screenshots: cannot write " << file << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ui_screenshots OUTPUT_FOLDER CONFIG_FOLDER DXF_FILE\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    Desktop desktop(argv[2], [](QtHost&) {
        return std::make_unique<TLptPortConnection>(make_simulated_channel());
    });
    desktop.start();
    MainForm& form = desktop.machine().form;
    form.name_files.set_text(argv[3]);
    form.Programs.operator_choose(0);
    auto* pages = desktop.form1().findChild<QTabWidget*>("PageControl1");
    bool ok = true;
    const char* names[] = {"tab_manual.png", "tab_program.png", "tab_settings.png",
                           "tab_about.png"};
    for (int page = 0; page < 4; ++page) {
        pages->setCurrentIndex(page);
        ok = shoot(desktop.form1(), out / names[page]) && ok;
    }

    pages->setCurrentIndex(1);
    form.PageControl2.set_active_page(PAGE_GERBER);
    ok = shoot(desktop.form1(), out / "tab_program_gerber.png") && ok;
    form.PageControl2.set_active_page(PAGE_DXF);

    // The continue window, asked by the STOP over the tabs away from the manual tab: taken while
    // the question waits, then answered.
    pages->setCurrentIndex(1);
    QTimer::singleShot(300, [&] {
        ok = shoot(desktop.form1(), out / "f_stop.png") && ok;
        desktop.f_stop().findChild<QPushButton*>("Button1")->click();
    });
    desktop.form1().findChild<QPushButton*>("b_stop2")->click();

    // The wide window of the table question, asked by the display's refresh ("ДА" above stopped
    // the watch).
    form.CheckBox19.set_checked(true);
    desktop.machine().state.pos_x = 151;
    QTimer::singleShot(600, [&] {
        ok = shoot(desktop.form1(), out / "f_stop_wide.png") && ok;
        desktop.f_stop().findChild<QPushButton*>("Button1")->click();
    });
    QElapsedTimer asked;
    asked.start();
    while (asked.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    desktop.machine().state.pos_x = 0;

    form.CheckBox9.operator_click();
    ok = shoot(desktop.rab_stol(), out / "work_table.png") && ok;
    desktop.app().forms.Form2.visible = true;
    ok = shoot(desktop.form2(), out / "preview.png") && ok;
    return ok ? 0 : 1;
}
