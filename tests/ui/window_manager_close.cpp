// The window manager's close request for the main window (its X, Alt+F4 on it), sent over a real
// X connection as the window manager sends it: a WM_DELETE_WINDOW client message. Qt alone drops
// it while a modal box is open; the program must close the box and end the job as any close does.
//
// Run under a real X server (xvfb-run); skipped without a display.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "ui_fixture.h"

namespace mirtak {
namespace {

QApplication* x11_application() {
    static int argc = 1;
    static char name[] = "window_manager_close";
    static char* argv[] = {name, nullptr};
    if (std::getenv("DISPLAY") == nullptr) {
        return nullptr;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    static auto* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return app;
}

// Another client of the display, as the window manager is.
class WindowManagerStandIn {
  public:
    WindowManagerStandIn() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~WindowManagerStandIn() { xcb_disconnect(connection_); }
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    void ask_to_close(WId window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

  private:
    xcb_atom_t atom(std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }

    xcb_connection_t* connection_;
};

class WindowManagerCloseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (x11_application() == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        // At 40 steps per mm: each step of a move in the plane is a run that the motion thread is
        // handed and waited for, and a busy machine delays every handing over.
        dir_.write("cfg.ini", "[SOME]\nitx=40\nity=40\nitz=40\nx_gab=150\ny_gab=150\nz_gab=50\n");
        desktop = std::make_unique<Desktop>(dir_.path(), RunPort{make_simulated_channel()});
        sim = desktop->machine().port_connection->simulated_machine();
        sim->set_recording(true);
        set_up_phase_drivers(*sim, desktop->machine().state.steps_per_mm);
        desktop->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop->form1()));
    }

    TempFolder dir_;
    std::unique_ptr<Desktop> desktop;
    SimulatedMachine* sim = nullptr;
};

// A Gerber job that stops at each aperture change: while the box of the change after the first
// stroke waits, the window manager asks the main window to close. The box goes, the job moves no
// further in the plane, the window closes through FormClose and the motors are released.
TEST_F(WindowManagerCloseTest, CloseWhileABoxWaitsEndsTheJobAndReleasesTheMotors) {
    MainForm& form = desktop->machine().form;
    form.off_drv.set_checked(false);  // so only FormClose releases the motors
    form.CheckBox15.set_checked(true);
    form.PageControl1.set_active_page(PAGE_PROGRAM);
    form.Programs.operator_choose(0);
    form.PageControl2.set_active_page(PAGE_GERBER);
    form.Edit15.set_text(std::string(MIRTAK_EXAMPLES) + "/board.gbr");
    for (Edit* speed : {&form.e_sped, &form.e_sped2, &form.e_sped_dow, &form.e_sped_up}) {
        speed->set_text("100");
    }

    WindowManagerStandIn window_manager;
    int boxes = 0;
    std::int64_t x_at_close = -1;
    std::int64_t y_at_close = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->property("seen").toBool()) {
            return;
        }
        box->setProperty("seen", true);
        ++boxes;
        if (sim->axis(AXIS_X).position == 0 && sim->axis(AXIS_Y).position == 0) {
            box->accept();  // the first aperture, before any stroke
            return;
        }
        x_at_close = sim->axis(AXIS_X).position;
        y_at_close = sim->axis(AXIS_Y).position;
        window_manager.ask_to_close(desktop->form1().winId());
        QTimer::singleShot(kPatienceMs, box, [box] {
            ADD_FAILURE() << "the box stayed open";
            box->accept();
        });
    });
    watch.start(20);
    QTimer::singleShot(0, [&] { desktop->form1().findChild<QPushButton*>("B_risov")->click(); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->closed(); }, 2 * kPatienceMs))
        << "boxes seen: " << boxes << " x " << sim->axis(AXIS_X).position << " running "
        << desktop->machine().state.job_running;
    ASSERT_GE(x_at_close, 0) << "no box came after a stroke";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(sim->axis(AXIS_X).position, x_at_close);
    EXPECT_EQ(sim->axis(AXIS_Y).position, y_at_close);
    EXPECT_FALSE(desktop->form1().isVisible());
    EXPECT_TRUE(ends_with(data_writes(*sim), kMotorsOff));
}

// With no box open the request goes its usual way, to the window's close, and ends the program
// as well.
TEST_F(WindowManagerCloseTest, CloseWithNoBoxClosesTheWindow) {
    desktop->machine().form.B_right.operator_click();
    WindowManagerStandIn window_manager;
    window_manager.ask_to_close(desktop->form1().winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->closed(); }, kPatienceMs));
    EXPECT_TRUE(ends_with(data_writes(*sim), kMotorsOff));
}

}  // namespace
}  // namespace mirtak
