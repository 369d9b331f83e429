#include "side_by_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_machine.h"
#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/motion_thread.h"
#include "core/step_generator.h"
#include "port/channel_factory.h"
#include "port/simulated_machine.h"
#include "step_recorder.h"
#include "support/bench_folder.h"
#include "ui/desktop.h"
#include "ui/main_window.h"

namespace mirtak {
namespace {

constexpr double kStepsPerMm = 400;
constexpr std::int32_t kPassSteps = 40000;  // 100 mm of X
constexpr std::int32_t kRowSteps = 800;     // 2 mm of Y between passes, so the trace grows
constexpr double kPeriodUs = 50;  // commanded; the figures give the period the pacing made of it
// How long the operator's finger holds B_stop down: a quick click.
constexpr int kPressMs = 60;
// Stops enough for a 99th percentile that one stop alone does not decide.
constexpr int kLeastStops = 200;

double speed() {
    return 1.8 / (kStepsPerMm * kPeriodUs * 1e-6);
}

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double at(const std::vector<double>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

// Schedules STOP `delay_ms` into the run about to start; writes the moment it was given into
// `stopped`. The moment its handler set the stop flag goes into the `handled` given to measure.
using ArmStop = std::function<void(int delay_ms, std::int64_t& stopped)>;

// Passes of X back and forth with a row of Y between them for `seconds`, the lateness of every
// step noted; then back-to-back runs of X, each stopped 20 to 80 ms in, for `seconds` again.
SideFigures measure(
    Machine& m, StepRecorder& recorder, double seconds, const ArmStop& arm_stop,
    std::int64_t& handled, const std::function<void()>& before_run = [] {}) {
    SideFigures f;
    const std::int64_t period = step_period_ticks(m, AXIS_X, speed());
    f.period_us = static_cast<double>(period) / 1000.0;
    std::vector<double> lateness;
    lateness.reserve(static_cast<std::size_t>(seconds * 2e9 / static_cast<double>(period)));
    const auto run = [&](int axis, std::int32_t steps) {
        recorder.clear();
        before_run();
        lpt_out(m, axis, steps, speed());
        const std::size_t bytes = recorder.count() / static_cast<std::size_t>(std::abs(steps));
        if (bytes > 0) {
            recorder.add_lateness(bytes, period, lateness);
        }
    };
    const std::int64_t end = steady_ns() + static_cast<std::int64_t>(seconds * 1e9);
    for (int pass = 0; steady_ns() < end; ++pass) {
        run(AXIS_X, pass % 2 == 0 ? kPassSteps : -kPassSteps);
        run(AXIS_Y, kRowSteps);
    }
    std::sort(lateness.begin(), lateness.end());
    f.steps = static_cast<long>(lateness.size());
    if (!lateness.empty()) {
        f.p99_us = at(lateness, 0.99);
        f.p9999_us = at(lateness, 0.9999);
        f.max_us = lateness.back();
    }

    std::mt19937 random(19);
    std::uniform_int_distribution<int> delay_ms(20, 80);
    std::vector<double> stop_us;
    std::vector<double> handled_us;
    const std::int64_t stops_end = steady_ns() + static_cast<std::int64_t>(seconds * 1e9);
    for (int trial = 0; steady_ns() < stops_end || trial < kLeastStops; ++trial) {
        m.state.stop_flag = false;
        std::int64_t stopped = 0;
        handled = 0;
        arm_stop(delay_ms(random), stopped);
        recorder.clear();
        before_run();
        lpt_out(m, AXIS_X, trial % 2 == 0 ? kPassSteps : -kPassSteps, speed());
        const std::size_t n = recorder.count();
        const std::int64_t last = n > 0 ? recorder.at(n - 1) : stopped;
        stop_us.push_back(std::max(0.0, static_cast<double>(last - stopped) / 1000.0));
        if (handled != 0) {
            handled_us.push_back(std::max(0.0, static_cast<double>(last - handled) / 1000.0));
        }
    }
    m.state.stop_flag = false;
    std::sort(stop_us.begin(), stop_us.end());
    f.stops = static_cast<int>(stop_us.size());
    if (!stop_us.empty()) {
        f.stop_p99_us = at(stop_us, 0.99);
        f.stop_max_us = stop_us.back();
    }
    std::sort(handled_us.begin(), handled_us.end());
    if (!handled_us.empty()) {
        f.handled_stop_p99_us = at(handled_us, 0.99);
        f.handled_stop_max_us = handled_us.back();
    }
    return f;
}

SideFigures headless(double seconds, std::size_t room) {
    Forms forms;
    HeadlessHost host({.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0});
    Machine machine(forms, host, ".",
                    [] { return std::make_unique<TLptPortConnection>(make_simulated_channel()); });
    machine.port_connection = machine.make_port();
    machine.form.ComboBox1.add_item("$378");
    machine.form.ComboBox1.set_item_index(0);
    gear_for_bench(machine, kStepsPerMm);
    StepRecorder recorder(room);
    machine.port_connection->set_access_listener(
        [&recorder](const PortAccess& a) { recorder.note(a); });
    MotionThread thread;
    thread.ask_for_real_time();
    machine.port_connection->share_between_threads();
    machine.executor = &thread;
    std::int64_t handled = 0;
    const auto arm_stop = [&](int delay, std::int64_t& at_ns) {
        host.schedule(
            [&machine, &at_ns, &handled] {
                at_ns = steady_ns();
                handled = at_ns;
                machine.state.stop_flag = true;
            },
            host.now() + std::int64_t{delay} * 1'000'000, true);
    };
    const SideFigures f = measure(machine, recorder, seconds, arm_stop, handled);
    machine.executor = &inline_executor();
    return f;
}

// The longest time between two consecutive pumps of the interface thread while a run is on the
// motion thread: what one pump's handling (a paint, a timer's handler) held the thread for, and
// so the longest a release waited to be seen.
class PumpGaps {
  public:
    // A run begins: the time before it, which is the benchmark's own, is not counted.
    void restart() { last_ns_ = 0; }
    void note() {
        const std::int64_t t = steady_ns();
        if (last_ns_ != 0) {
            gaps_us_.push_back(static_cast<double>(t - last_ns_) / 1000.0);
        }
        last_ns_ = t;
    }
    // The 99.99th percentile and the longest.
    std::pair<double, double> figures() {
        if (gaps_us_.empty()) {
            return {0, 0};
        }
        std::sort(gaps_us_.begin(), gaps_us_.end());
        return {at(gaps_us_, 0.9999), gaps_us_.back()};
    }

  private:
    std::int64_t last_ns_ = 0;
    std::vector<double> gaps_us_;
};

// The press (`buttons` held) or the release (none held) of the left button on the middle of `w`,
// posted as the window system would: it is handled by the next pump.
void post_mouse(QWidget* w, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    QCoreApplication::postEvent(w, new QMouseEvent(type, centre, w->mapToGlobal(centre),
                                                   Qt::LeftButton, buttons, Qt::NoModifier));
}

SideFigures window(double seconds, std::size_t room, std::string& real_time) {
    const std::filesystem::path dir = config_folder();
    StepRecorder recorder(room);
    RunPort port{make_simulated_channel()};
    port.on_access = [&recorder](const Machine&, const PortAccess& a) { recorder.note(a); };
    SideFigures f;
    {
        Desktop desktop(dir, std::move(port), WindowMotion::motion_thread);
        desktop.start();
        real_time = desktop.ask_for_real_time();
        Machine& m = desktop.machine();
        // The motors stay on after a STOP: the release would come after the last step.
        m.form.off_dv_ru.set_checked(false);
        TForm1& form = desktop.form1();
        form.findChild<QAbstractButton*>("CheckBox9")->click();
        auto* stop = form.findChild<QAbstractButton*>("B_stop");
        // Connected after the program's own handler, so it runs once the stop flag is set.
        std::int64_t handled = 0;
        QObject::connect(stop, &QAbstractButton::clicked, [&handled] { handled = steady_ns(); });
        // The button goes down first and the click, and so STOP, is its release: the button's
        // own repaint as it goes down comes while the operator's finger is still on it.
        const auto arm_stop = [stop](int delay, std::int64_t& at_ns) {
            QTimer::singleShot(
                delay, [stop] { post_mouse(stop, QEvent::MouseButtonPress, Qt::LeftButton); });
            QTimer::singleShot(delay + kPressMs, [stop, &at_ns] {
                at_ns = steady_ns();
                post_mouse(stop, QEvent::MouseButtonRelease, Qt::NoButton);
            });
        };
        PumpGaps gaps;
        // Asked after every pump.
        desktop.set_close_check([&gaps] {
            gaps.note();
            return false;
        });
        f = measure(m, recorder, seconds, arm_stop, handled, [&gaps] { gaps.restart(); });
        std::tie(f.busy_p9999_us, f.busy_max_us) = gaps.figures();
    }
    std::filesystem::remove_all(dir);
    return f;
}

}  // namespace

SideBySide measure_side_by_side(int& argc, char** argv, double seconds) {
    SideBySide s;
    // Room for the writes of one pass in either wiring (at most four a step).
    const std::size_t room = 4 * kPassSteps + 64;
    s.headless = headless(seconds, room);
    QApplication application(argc, argv);
    s.window = window(seconds, room, s.real_time);
    return s;
}

}  // namespace mirtak
