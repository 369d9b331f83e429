#pragma once

// The desktop program on the simulated port, its windows on Qt's offscreen platform, for the tests
// of the window layer:
//
//   UiFixture f;                       // cfg.ini: 400 steps per mm, table 150 x 150 x 50
//   f.click("B_right");                // a real mouse click on the widget of that name
//   EXPECT_EQ(f.sim->axis(AXIS_X).position, 1);
//
// As in the app fixture, the simulated machine is wired as the settings say with its drivers at
// phase index 1, and its recorded accesses are cleared before the test begins.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "port/channel_factory.h"
#include "port/simulated_machine.h"
#include "support/phase_drivers.h"
#include "support/port_writes.h"
#include "support/temp_folder.h"
#include "ui/continue_window.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/work_table_window.h"

namespace mirtak {

// One application for all the tests of the executable, on the offscreen platform, with a screen
// of 1920 x 1200 that has the room for the other windows beside the main window. Without a
// runtime folder of the session (CI, a console login) Qt would make one in the temporary folder
// and leave it there, so the tests bring their own, removed at exit.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static TempFolder screens;
    static QApplication* app = [] {
        const std::filesystem::path config = screens.write(
            "screens.json",
            R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1200,)"
            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            static const TempFolder runtime;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
        }
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

// How long a test waits for what a window is to show before it fails: long, so that a busy machine
// only makes the test slower.
inline constexpr int kPatienceMs = 30'000;

// Runs `action` as soon as `ready` holds, looked at every few milliseconds from the event loop,
// also from inside a running handler's pumps.
inline void when(std::function<bool()> ready, std::function<void()> action) {
    auto* poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [poll, ready, action] {
        if (ready()) {
            poll->stop();
            poll->deleteLater();
            action();
        }
    });
    poll->start();
}

class UiFixture {
  public:
    UiFixture() : UiFixture(default_cfg()) {}
    explicit UiFixture(const std::string& cfg) {
        test_application();
        dir_.write("cfg.ini", cfg);
        desktop = std::make_unique<Desktop>(dir_.path(), RunPort{make_simulated_channel()});
        sim = desktop->machine().port_connection->simulated_machine();
        sim->set_recording(true);
        set_up_phase_drivers(*sim, desktop->machine().state.steps_per_mm);
        desktop->start();
        // A box that nobody closes would hold the test for ever: it fails the test and is closed.
        QObject::connect(&stray_boxes_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box == seen_box_) {
                ADD_FAILURE() << "a box left open: " << box->text().toStdString();
                box->accept();
            }
            seen_box_ = box;
        });
        stray_boxes_.start(1000);
        // The main window is the active one, so the focus can go to its controls.
        desktop->form1().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&desktop->form1()));
    }
    UiFixture(const UiFixture&) = delete;
    UiFixture& operator=(const UiFixture&) = delete;

    static std::string default_cfg() { return cfg_with_steps_per_mm(400); }
    // The same machine with `steps` steps per mm on every axis. Each step of a move in the plane
    // is a run that the motion thread is handed and waited for, and a busy machine delays every
    // handing over: at 40 a go-to or a job is a tenth of the runs it is at 400, over the same mm.
    static std::string cfg_with_steps_per_mm(int steps) {
        const std::string n = std::to_string(steps);
        return "[SOME]\nitx=" + n + "\nity=" + n + "\nitz=" + n +
               "\nx_gab=150\ny_gab=150\nz_gab=50\ngab=1\n";
    }

    MainForm& form() { return desktop->machine().form; }
    MachineState& state() { return desktop->machine().state; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    template <typename W = QWidget>
    W* widget(const char* name) {
        W* w = desktop->form1().findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* name) { QTest::mouseClick(widget(name), Qt::LeftButton); }
    // Types `text` over the whole text of the edit of that name, key by key.
    void type_into(const char* name, const char* text) {
        auto* e = widget<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void show_page(int page) { form().PageControl1.set_active_page(page); }

    // The bytes written to the data register since the set-up, in order.
    std::vector<std::uint8_t> data_writes() const { return mirtak::data_writes(*sim); }

    // The moment on the clock the port's accesses are recorded on.
    std::int64_t now() { return desktop->host().now(); }
    // The steps of `axis` whose byte reached the port after `since` (phase mode: the writes that
    // latch a pattern into that driver alone), from the record. The run must have ended: the
    // record is the motion thread's while it runs.
    std::int64_t steps_after(int axis, std::int64_t since) const {
        std::int64_t steps = 0;
        for (const RecordedAccess& a : sim->accesses()) {
            if (a.write && a.address == (LPT_SEL_2 | LPT_DATA) && a.time_ns > since &&
                (a.value & DATA_LATCH_LINES) == latch_mask[axis] && (a.value & 0x0F) != 0) {
                ++steps;
            }
        }
        return steps;
    }

    // The text of the next message or error box, which is then closed with its button.
    static void close_next_box(std::string* text) {
        when(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [text] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (text != nullptr) {
                    *text = box->text().toStdString();
                }
                box->accept();
            });
    }

  private:
    TempFolder dir_;
    QTimer stray_boxes_;
    QWidget* seen_box_ = nullptr;

  public:
    std::unique_ptr<Desktop> desktop;
    SimulatedMachine* sim = nullptr;
};

inline bool ends_with(const std::vector<std::uint8_t>& bytes,
                      const std::vector<std::uint8_t>& tail) {
    return bytes.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(),
                      bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

}  // namespace mirtak
