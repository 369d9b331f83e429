// Pictures of the desktop program as the operator sees it, for a person to look at: each tab of
// the main window, the continue window over it, the question before a drawing that leaves the
// table, the work table window while the example plotting job runs (its progress in the caption)
// and after it (at the start-up zoom, 20 and 100), and the preview window with each example file,
// without and with its travel.
//
// Run under a real X server (xvfb-run): ui_screenshots OUTPUT_FOLDER CONFIG_FOLDER DXF_FILE

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "port/channel_factory.h"
#include "support/temp_folder.h"
#include "ui/continue_window.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/russian_dialogs.h"
#include "ui/work_table_window.h"

namespace {

using namespace mirtak;

// Brings the window to the top (there is no window manager to keep the stacking an operator
// would see), lets the windows paint, then takes the screen where the window stands.
bool shoot(QWidget& window, const std::filesystem::path& file) {
    window.raise();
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
    use_russian_dialogs();
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    // The program keeps the operator's last choices in its folder at the close: it runs on a copy
    // of the example settings, which stay as they are checked in.
    const TempFolder settings;
    for (const char* name : {"cfg.ini", "rez.ini"}) {
        std::filesystem::copy_file(std::filesystem::path(argv[2]) / name, settings.path() / name);
    }
    Desktop desktop(settings.path(), RunPort{make_simulated_channel()});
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

    // The file dialog of the drawing's folder button, taken while it waits, then cancelled.
    QTimer::singleShot(300, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ok = dialog != nullptr && shoot(*dialog, out / "file_dialog.png") && ok;
        if (auto* d = qobject_cast<QDialog*>(dialog)) {
            d->reject();
        }
    });
    desktop.form1().findChild<QPushButton*>("change_name")->click();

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

    // The question before a drawing that leaves the table, taken while it waits, then answered
    // "НЕТ": nothing moves.
    pages->setCurrentIndex(1);
    const std::filesystem::path off_table = settings.path() / "off_table.dxf";
    {
        std::ofstream drawing(off_table);
        drawing
            << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"
               "  0\nLINE\n  8\n0\n 10\n5\n 20\n5\n 11\n412.5\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
    }
    form.name_files.set_text(off_table.string());
    QTimer::singleShot(1000, [&] {
        ok = shoot(desktop.f_stop(), out / "preflight_question.png") && ok;
        ok = shoot(desktop.form1(), out / "preflight_over_main.png") && ok;
        desktop.f_stop().findChild<QPushButton*>("Button2")->click();
    });
    desktop.form1().findChild<QPushButton*>("B_risov")->click();
    form.name_files.set_text(argv[3]);

    // The work table window after the example plotting job, run from its button at a brisk speed;
    // taken once while it runs, with its progress in the caption and on the job panel.
    form.CheckBox9.operator_click();
    form.e_sped.set_text("20");
    form.e_sped2.set_text("20");
    QTimer::singleShot(2500, [&] {
        ok = shoot(desktop.rab_stol(), out / "work_table_progress.png") && ok;
        ok = shoot(desktop.form1(), out / "main_progress.png") && ok;
    });
    desktop.form1().findChild<QPushButton*>("B_risov")->click();
    ok = shoot(desktop.rab_stol(), out / "work_table.png") && ok;
    // The same trace at both ends of the zoom slider.
    auto* zoom = desktop.rab_stol().findChild<QSlider*>("TrackBar1");
    for (const int percent : {20, 100}) {
        zoom->setValue(percent);
        const std::string picture = "work_table_zoom" + std::to_string(percent) + ".png";
        ok = shoot(desktop.rab_stol(), out / picture) && ok;
    }

    // The preview window with each example file: the drawing, the Gerber board and its drill file;
    // then each again with its tab's travel box checked, which previews it once more.
    const std::filesystem::path examples = std::filesystem::path(argv[3]).parent_path();
    desktop.form1().findChild<QPushButton*>("Call_V_render")->click();
    ok = shoot(desktop.form2(), out / "preview_dxf.png") && ok;
    form.CB_holost.operator_click();
    ok = shoot(desktop.form2(), out / "preview_dxf_travel.png") && ok;
    form.PageControl2.set_active_page(PAGE_GERBER);
    for (const char* name : {"board.gbr", "board.drl"}) {
        form.Edit15.set_text((examples / name).string());
        desktop.form1().findChild<QPushButton*>("Button10")->click();
        const std::string picture = std::string("preview_") + (name + 6);
        ok = shoot(desktop.form2(), out / (picture + ".png")) && ok;
        form.CheckBox14.operator_click();
        ok = shoot(desktop.form2(), out / (picture + "_travel.png")) && ok;
        form.CheckBox14.operator_click();
    }
    // The whole screen with the work table and the preview windows open beside the main window.
    QElapsedTimer settled;
    settled.start();
    while (settled.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QString screen = QString::fromStdString((out / "screen.png").string());
    ok = QGuiApplication::primaryScreen()->grabWindow(0).save(screen, "PNG") && ok;
    return ok ? 0 : 1;
}
