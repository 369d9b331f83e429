// Pictures of the desktop program as the operator sees it, for a person to look at: each tab of
// the main window (the G-code page, the manual tab with a block in its G-code line), the continue
// window over it, the question before a drawing that leaves the
// table, the work table window while the example plotting job runs (its progress in the caption)
// and after it (at the start-up zoom, 20 and 100), and the preview window with each example file,
// without and with its travel, and with a small G-code program. Each is taken once its window is
// drawn as the program stands (window_camera.h) and checked to show its window; a picture that does
// not, or a moment waited for that never comes, makes the exit code 1.
//
// Run under a real X server (xvfb-run): ui_screenshots OUTPUT_FOLDER CONFIG_FOLDER DXF_FILE

#include <QtCore/qtestsupport_core.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "app/job_progress.h"
#include "port/channel_factory.h"
#include "support/temp_folder.h"
#include "ui/continue_window.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/russian_dialogs.h"
#include "ui/work_table_window.h"
#include "window_camera.h"

namespace {

using namespace mirtak;

// An action taken from inside a loop that the program runs (a modal window's, the pumps of a
// running job) once what it waits for is there, looked at on every turn of the event loop. After
// the patience it is taken all the same, so that a question is still answered, and counts as
// failed.
class WhenReady {
  public:
    WhenReady(std::string what, std::function<bool()> ready, std::function<void()> act)
        : what_(std::move(what)), ready_(std::move(ready)), act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        waited_.start();
        poll_.start(10);
    }

    bool taken() const { return taken_; }

    // Whether the action was taken when it was due; says so when not.
    bool on_time() const {
        if (!taken_ || late_) {
            std::cerr << "ui_screenshots: " << what_ << (taken_ ? " came too late" : " never came")
                      << "\n";
        }
        return taken_ && !late_;
    }

  private:
    void look() {
        late_ = waited_.elapsed() > kPatienceMs;
        if (ready_() || late_) {
            poll_.stop();
            taken_ = true;
            act_();
        }
    }

    std::string what_;
    std::function<bool()> ready_;
    std::function<void()> act_;
    QTimer poll_;
    QElapsedTimer waited_;
    bool taken_ = false;
    bool late_ = false;
};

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
    WindowCamera camera(desktop, out);
    QWidget& main_window = desktop.form1();
    QWidget& question = desktop.f_stop();
    const auto* status_bar = main_window.findChild<QWidget*>("StatusBar1");
    auto* yes = question.findChild<QPushButton*>("Button1");
    auto* pages = main_window.findChild<QTabWidget*>("PageControl1");
    bool ok = true;
    const char* names[] = {"tab_manual.png", "tab_program.png", "tab_settings.png",
                           "tab_about.png"};
    for (int page = 0; page < 4; ++page) {
        pages->setCurrentIndex(page);
        ok = camera.shoot(main_window, *status_bar, names[page]) && ok;
    }

    pages->setCurrentIndex(1);
    form.PageControl2.set_active_page(PAGE_GERBER);
    ok = camera.shoot(main_window, *status_bar, "tab_program_gerber.png") && ok;
    form.PageControl2.set_active_page(PAGE_GCODE);
    ok = camera.shoot(main_window, *status_bar, "tab_program_gcode.png") && ok;
    form.PageControl2.set_active_page(PAGE_DXF);
    // The manual tab's G-code line with a block typed into it.
    pages->setCurrentIndex(0);
    form.E_gcode_line.set_text("G1 X10 Y20 Z-0.2 F60");
    ok = camera.shoot(main_window, *status_bar, "tab_manual_gcode_line.png") && ok;
    form.E_gcode_line.set_text("");

    // The file dialog of the drawing's folder button, taken once it lists its folder, then
    // cancelled.
    const auto file_dialog = [] {
        return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    };
    const auto file_list = [&file_dialog] {
        return file_dialog()->findChild<QAbstractItemView*>("treeView");
    };
    {
        const WhenReady listed(
            "the file dialog's list of files",
            [&] {
                return file_dialog() != nullptr && file_list() != nullptr &&
                       file_list()->model()->rowCount(file_list()->rootIndex()) > 0;
            },
            [&] {
                if (QFileDialog* dialog = file_dialog()) {
                    ok = camera.shoot(*dialog, *file_list(), "file_dialog.png") && ok;
                    dialog->reject();
                }
            });
        main_window.findChild<QPushButton*>("change_name")->click();
        ok = listed.on_time() && ok;
    }

    // The continue window, asked by the STOP over the tabs away from the manual tab: taken while
    // the question waits, then answered.
    pages->setCurrentIndex(1);
    {
        const WhenReady asked(
            "the continue window", [&] { return question.isVisible(); },
            [&] {
                ok = camera.shoot(main_window, *status_bar, "f_stop.png", &question) && ok;
                yes->click();
            });
        main_window.findChild<QPushButton*>("b_stop2")->click();
        ok = asked.on_time() && ok;
    }

    // The wide window of the table question, asked by the display's refresh ("ДА" above stopped
    // the watch).
    form.CheckBox19.set_checked(true);
    desktop.machine().state.pos_x = 151;
    {
        const WhenReady asked(
            "the table question", [&] { return question.isVisible(); },
            [&] {
                ok = camera.shoot(main_window, *status_bar, "f_stop_wide.png", &question) && ok;
                yes->click();
            });
        (void)QTest::qWaitFor([&] { return asked.taken() && !question.isVisible(); }, kPatienceMs);
        ok = asked.on_time() && ok;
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
    {
        const WhenReady asked(
            "the question before the drawing", [&] { return question.isVisible(); },
            [&] {
                ok = camera.shoot(question, *yes, "preflight_question.png") && ok;
                ok = camera.shoot(main_window, *status_bar, "preflight_over_main.png", &question) &&
                     ok;
                desktop.f_stop().findChild<QPushButton*>("Button2")->click();
            });
        main_window.findChild<QPushButton*>("B_risov")->click();
        ok = asked.on_time() && ok;
    }
    form.name_files.set_text(argv[3]);

    // The work table window after the example plotting job, run from its button at a brisk speed;
    // taken once while it runs, a fifth of its estimated time gone, with its progress in the
    // caption and on the job panel.
    // The machine makes it at 40 steps per mm, saved from the settings tab, rather than the
    // example's 400: each step of a move in the plane is a run that the motion thread is handed
    // and waited for, and a busy machine delays every handing over; the trace is the same.
    QWidget& table = desktop.rab_stol();
    const auto* table_picture = table.findChild<QWidget*>("Image1");
    for (Edit* steps_per_mm : {&form.Edit1, &form.Edit2, &form.Edit3}) {
        steps_per_mm->set_text("40");
    }
    form.Button9.operator_click();
    form.CheckBox9.operator_click();
    form.e_sped.set_text("20");
    form.e_sped2.set_text("20");
    {
        const JobProgress& progress = desktop.app().job_progress;
        const WhenReady running(
            "a fifth of the job",
            [&] {
                return progress.estimate &&
                       estimated_time_at(*progress.estimate, progress.steps_done) >=
                           progress.estimate->time_s / 5;
            },
            [&] {
                ok = camera.shoot(table, *table_picture, "work_table_progress.png") && ok;
                ok = camera.shoot(main_window, *status_bar, "main_progress.png") && ok;
            });
        main_window.findChild<QPushButton*>("B_risov")->click();
        ok = running.on_time() && ok;
    }
    ok = camera.shoot(table, *table_picture, "work_table.png") && ok;
    // The same trace at both ends of the zoom slider.
    auto* zoom = table.findChild<QSlider*>("TrackBar1");
    for (const int percent : {20, 100}) {
        zoom->setValue(percent);
        const std::string picture = "work_table_zoom" + std::to_string(percent) + ".png";
        ok = camera.shoot(table, *table_picture, picture) && ok;
    }

    // The preview window with each example file: the drawing, the Gerber board and its drill file;
    // then each again with its tab's travel box checked, which previews it once more.
    QWidget& preview = desktop.form2();
    const auto* preview_picture = preview.findChild<QWidget*>("Image1");
    const std::filesystem::path examples = std::filesystem::path(argv[3]).parent_path();
    main_window.findChild<QPushButton*>("Call_V_render")->click();
    ok = camera.shoot(preview, *preview_picture, "preview_dxf.png") && ok;
    form.CB_holost.operator_click();
    ok = camera.shoot(preview, *preview_picture, "preview_dxf_travel.png") && ok;
    form.PageControl2.set_active_page(PAGE_GERBER);
    for (const char* name : {"board.gbr", "board.drl"}) {
        form.Edit15.set_text((examples / name).string());
        main_window.findChild<QPushButton*>("Button10")->click();
        const std::string picture = std::string("preview_") + (name + 6);
        ok = camera.shoot(preview, *preview_picture, picture + ".png") && ok;
        form.CheckBox14.operator_click();
        ok = camera.shoot(preview, *preview_picture, picture + "_travel.png") && ok;
        form.CheckBox14.operator_click();
    }
    // A small program on the G-code page: a pocket's outline with an arc, a hole, the rapids
    // between them.
    const std::filesystem::path program = settings.path() / "outline.nc";
    {
        std::ofstream text(program);
        text << "G21 G90\nG0 Z5\nG0 X10 Y10\nG1 Z-1 F100\nG1 X60 F300\nG2 X60 Y50 I0 J20\n"
                "G1 X10\nG1 Y10\nG0 Z5\nG0 X100 Y80\nG1 Z-1\nG3 X120 Y80 I10 J0\nG0 Z5\nM2\n";
    }
    pages->setCurrentIndex(1);
    form.PageControl2.set_active_page(PAGE_GCODE);
    form.name_gcode.set_text(program.string());
    main_window.findChild<QPushButton*>("B_gcode_view")->click();
    ok = camera.shoot(preview, *preview_picture, "preview_gcode.png") && ok;
    // The whole screen with the work table and the preview windows open beside the main window.
    ok = camera.shoot_screen("screen.png") && ok;
    return ok ? 0 : 1;
}
