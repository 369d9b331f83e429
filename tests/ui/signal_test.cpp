#include <gtest/gtest.h>

#include <QSlider>
#include <csignal>
#include <cstdlib>

#include "core/termination_signals.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

// The window as mirtak-cnc wires it: a termination signal during a long jog stops the jog at its
// next step, closes the window through FormClose, and leaves the motors released. The handlers are
// the process's own for good, so the run happens in a child process of its own, which returns
// before it exits so that its window and folder are gone first.
bool jog_and_signal(int signal) {
    install_termination_handlers();
    UiFixture f;
    f.desktop->set_close_check(termination_requested);
    f.form().off_dv_ru.set_checked(false);  // so only FormClose releases the motors
    f.widget<QSlider>("TrackBar1")->setValue(100);
    f.widget<QSlider>("TrackBar2")->setValue(12);
    f.form().CheckBox10.set_checked(true);  // the spindle runs during the jog
    std::int64_t signalled = -1;
    when([&] { return f.state().pos_x >= 0.25; },
         [&] {
             // The flag is set once raise returns; the call itself may let the motion thread run.
             std::raise(signal);
             signalled = f.now();
         });
    f.click("B_right");
    const std::vector<std::uint8_t> writes = f.data_writes();
    const bool released = ends_with(writes, kMotorsOff) && (writes.back() & 0x80) == 0;
    const bool stopped = signalled >= 0 && f.steps_after(AXIS_X, signalled) <= 1 &&
                         f.sim->axis(AXIS_X).position >= 100 && f.desktop->closed();
    return released && stopped;
}

TEST(SignalTest, ATerminationSignalDuringAJogClosesTheWindowWithTheMotorsReleased) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        EXPECT_EXIT(std::exit(jog_and_signal(signal) ? 0 : 1), testing::ExitedWithCode(0), "")
            << signal;
    }
}

}  // namespace
}  // namespace mirtak
