#include "side_by_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "support/simulated_port.h"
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
// The stops still missing once the time is up are made in turns of this many on each side.
constexpr int kStopsPerTurn = 20;
// Room for the writes of one pass in either wiring (at most four a step).
constexpr std::size_t kRoom = 4 * kPassSteps + 64;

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

// One side of the measurement: its machine with the steps on a motion thread, the recorder of its
// port's data writes, and how STOP is given on it. What it measured gathers here over the turns.
class Side {
  public:
    virtual ~Side() = default;

    // Passes of X back and forth with a row of Y between them for `seconds`, the lateness of
    // every step noted; the passes go on from where the side's last turn left them.
    void run_passes(double seconds) {
        take_the_core();
        const std::int64_t end = steady_ns() + static_cast<std::int64_t>(seconds * 1e9);
        while (steady_ns() < end) {
            run(AXIS_X, pass_ % 2 == 0 ? kPassSteps : -kPassSteps);
            run(AXIS_Y, kRowSteps);
            ++pass_;
        }
    }

    // Runs of X, each stopped 20 to 80 ms in, for `seconds` and at least `least` of them.
    void run_stops(double seconds, int least) {
        std::uniform_int_distribution<int> delay_ms(20, 80);
        take_the_core();
        const std::int64_t end = steady_ns() + static_cast<std::int64_t>(seconds * 1e9);
        for (int n = 0; steady_ns() < end || n < least; ++n) {
            Machine& m = machine();
            m.state.stop_flag = false;
            std::int64_t stopped = 0;
            handled_ = 0;
            arm_stop(delay_ms(random_), stopped);
            recorder_.clear();
            before_run();
            lpt_out(m, AXIS_X, stop_trials_++ % 2 == 0 ? kPassSteps : -kPassSteps, speed());
            const std::size_t count = recorder_.count();
            const std::int64_t last = count > 0 ? recorder_.at(count - 1) : stopped;
            stop_us_.push_back(std::max(0.0, static_cast<double>(last - stopped) / 1000.0));
            if (handled_ != 0) {
                handled_us_.push_back(std::max(0.0, static_cast<double>(last - handled_) / 1000.0));
            }
            m.state.stop_flag = false;
        }
    }

    // At the start of each turn: the side's motion thread takes the core kept for it, and every
    // other thread, the other side's motion thread among them, leaves it. Says what it got.
    virtual std::string take_the_core() = 0;

    int stops() const { return static_cast<int>(stop_us_.size()); }

    SideFigures figures() {
        SideFigures f;
        f.period_us = static_cast<double>(period()) / 1000.0;
        std::sort(lateness_.begin(), lateness_.end());
        f.steps = static_cast<long>(lateness_.size());
        if (!lateness_.empty()) {
            f.p99_us = at(lateness_, 0.99);
            f.p9999_us = at(lateness_, 0.9999);
            f.max_us = lateness_.back();
        }
        std::sort(stop_us_.begin(), stop_us_.end());
        f.stops = stops();
        if (!stop_us_.empty()) {
            f.stop_p99_us = at(stop_us_, 0.99);
            f.stop_max_us = stop_us_.back();
        }
        std::sort(handled_us_.begin(), handled_us_.end());
        if (!handled_us_.empty()) {
            f.handled_stop_p99_us = at(handled_us_, 0.99);
            f.handled_stop_max_us = handled_us_.back();
        }
        return f;
    }

  protected:
    // Room for the lateness of `seconds` of passes, so that noting it allocates nothing.
    explicit Side(double seconds) : recorder_(kRoom), seconds_(seconds) {}

    virtual Machine& machine() = 0;
    // Schedules STOP `delay_ms` into the run about to start; writes the moment it was given into
    // `stopped`, and the moment its handler set the stop flag into handled().
    virtual void arm_stop(int delay_ms, std::int64_t& stopped) = 0;
    // Just before each run.
    virtual void before_run() {}

    StepRecorder& recorder() { return recorder_; }
    std::int64_t& handled() { return handled_; }
    void reserve_lateness() {
        lateness_.reserve(static_cast<std::size_t>(seconds_ * 2e9 / static_cast<double>(period())));
    }

  private:
    std::int64_t period() { return step_period_ticks(machine(), AXIS_X, speed()); }

    void run(int axis, std::int32_t steps) {
        recorder_.clear();
        before_run();
        lpt_out(machine(), axis, steps, speed());
        const std::size_t bytes = recorder_.count() / static_cast<std::size_t>(std::abs(steps));
        if (bytes > 0) {
            recorder_.add_lateness(bytes, period(), lateness_);
        }
    }

    StepRecorder recorder_;
    double seconds_;
    std::int64_t handled_ = 0;
    int pass_ = 0;
    int stop_trials_ = 0;
    std::mt19937 random_{19};
    std::vector<double> lateness_;
    std::vector<double> stop_us_;
    std::vector<double> handled_us_;
};

// Headless: STOP is set by a nested action of the host's pump.
class HeadlessSide final : public Side {
  public:
    explicit HeadlessSide(double seconds)
        : Side(seconds),
          host_({.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0}),
          machine_(forms_, host_, ".", simulated_port) {
        open_simulated_port(machine_);
        gear_for_bench(machine_, kStepsPerMm);
        machine_.port_connection->set_access_listener(
            [this](const PortAccess& a) { recorder().note(a); });
        machine_.port_connection->share_between_threads();
        machine_.executor = &thread_;
        reserve_lateness();
    }
    ~HeadlessSide() override { machine_.executor = &inline_executor(); }
    std::string take_the_core() override { return thread_.ask_for_real_time(); }

  private:
    Machine& machine() override { return machine_; }
    void arm_stop(int delay_ms, std::int64_t& stopped) override {
        host_.schedule(
            [this, &stopped] {
                stopped = steady_ns();
                handled() = stopped;
                machine_.state.stop_flag = true;
            },
            host_.now() + std::int64_t{delay_ms} * 1'000'000, true);
    }

    Forms forms_;
    HeadlessHost host_;
    Machine machine_;
    MotionThread thread_;
};

// The longest time between two consecutive pumps of the interface thread while a run is on the
// motion thread: what one pump's handling (a paint, a timer's handler) held the thread for, and
// so the longest a release waited to be seen. Counted in whole µs into bins that have their room
// before the runs: a pump every few µs would otherwise grow a list of millions, and its moves
// would hold the interface thread themselves.
class PumpGaps {
  public:
    PumpGaps() : bins_(kBins, 0) {}
    // A run begins: the time before it, which is the benchmark's own, is not counted.
    void restart() { last_ns_ = 0; }
    void note() {
        const std::int64_t t = steady_ns();
        if (last_ns_ != 0) {
            const std::int64_t gap_ns = t - last_ns_;
            ++bins_[static_cast<std::size_t>(std::min<std::int64_t>(gap_ns / 1000, kBins - 1))];
            longest_ns_ = std::max(longest_ns_, gap_ns);
            ++count_;
        }
        last_ns_ = t;
    }
    // The 99.99th percentile (to the µs) and the longest.
    std::pair<double, double> figures() const {
        const auto wanted = static_cast<std::int64_t>(0.9999 * static_cast<double>(count_));
        std::int64_t below = 0;
        for (std::size_t us = 0; us < bins_.size(); ++us) {
            below += bins_[us];
            if (below > wanted) {
                return {static_cast<double>(us), static_cast<double>(longest_ns_) / 1000.0};
            }
        }
        return {0, 0};
    }

  private:
    static constexpr std::int64_t kBins = 200'000;
    std::vector<std::int64_t> bins_;
    std::int64_t last_ns_ = 0;
    std::int64_t longest_ns_ = 0;
    std::int64_t count_ = 0;
};

// The press (`buttons` held) or the release (none held) of the left button on the middle of `w`,
// made as the window system would make it, to be posted: it is handled by the next pump.
std::unique_ptr<QMouseEvent> mouse_event(QWidget* w, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    return std::make_unique<QMouseEvent>(type, centre, w->mapToGlobal(centre), Qt::LeftButton,
                                         buttons, Qt::NoModifier);
}

// The window, its work table window shown and its trace growing: STOP is a click on B_stop.
class WindowSide final : public Side {
  public:
    explicit WindowSide(double seconds)
        : Side(seconds),
          dir_(config_folder()),
          desktop_(dir_, port(), WindowMotion::motion_thread) {
        desktop_.start();
        // The motors stay on after a STOP: the release would come after the last step.
        machine().form.off_dv_ru.set_checked(false);
        TForm1& form = desktop_.form1();
        form.findChild<QAbstractButton*>("CheckBox9")->click();
        // The windows are drawn whole as they first show; the operator's first run comes after.
        const std::int64_t settled = steady_ns() + 500'000'000;
        while (steady_ns() < settled) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        stop_ = form.findChild<QAbstractButton*>("B_stop");
        // Connected after the program's own handler, so it runs once the stop flag is set.
        QObject::connect(stop_, &QAbstractButton::clicked, [this] { handled() = steady_ns(); });
        // The button goes down first and the click, and so STOP, is its release: the button's
        // own repaint as it goes down comes while the operator's finger is still on it. The two
        // timers are made once, so that no timer is made or deleted around a release.
        for (QTimer* t : {&press_, &release_}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        QObject::connect(&press_, &QTimer::timeout, [this] {
            QCoreApplication::postEvent(
                stop_, mouse_event(stop_, QEvent::MouseButtonPress, Qt::LeftButton).release());
        });
        QObject::connect(&release_, &QTimer::timeout, [this] {
            // STOP is given as the release is handed to the program's queue; making the event
            // is the window system's work.
            auto release = mouse_event(stop_, QEvent::MouseButtonRelease, Qt::NoButton);
            *stopped_ = steady_ns();
            QCoreApplication::postEvent(stop_, release.release());
        });
        // Asked after every pump.
        desktop_.set_close_check([this] {
            gaps_.note();
            return false;
        });
        reserve_lateness();
    }
    ~WindowSide() override { std::filesystem::remove_all(dir_); }

    std::pair<double, double> busy() const { return gaps_.figures(); }
    std::string take_the_core() override { return desktop_.ask_for_real_time(); }

  private:
    RunPort port() {
        RunPort p{make_simulated_channel()};
        p.on_access = [this](const Machine&, const PortAccess& a) { recorder().note(a); };
        return p;
    }
    Machine& machine() override { return desktop_.machine(); }
    void arm_stop(int delay_ms, std::int64_t& stopped) override {
        stopped_ = &stopped;
        press_.start(delay_ms);
        release_.start(delay_ms + kPressMs);
    }
    void before_run() override { gaps_.restart(); }

    std::filesystem::path dir_;
    Desktop desktop_;
    QAbstractButton* stop_ = nullptr;
    QTimer press_;
    QTimer release_;
    std::int64_t* stopped_ = nullptr;
    PumpGaps gaps_;
};

}  // namespace

SideBySide measure_side_by_side(int& argc, char** argv, double seconds) {
    SideBySide s;
    QApplication application(argc, argv);
    HeadlessSide headless(seconds);
    WindowSide window(seconds);
    // The sides take turns of about a second each, so that both see the machine alike: a
    // virtual machine's speed can change by half from one minute to the next.
    const int turns = std::max(1, static_cast<int>(std::lround(seconds)));
    const double turn = seconds / turns;
    for (int i = 0; i < turns; ++i) {
        headless.run_passes(turn);
        window.run_passes(turn);
    }
    for (int i = 0; i < turns; ++i) {
        headless.run_stops(turn, 0);
        window.run_stops(turn, 0);
    }
    while (headless.stops() < kLeastStops || window.stops() < kLeastStops) {
        headless.run_stops(0, std::min(kStopsPerTurn, kLeastStops - headless.stops()));
        window.run_stops(0, std::min(kStopsPerTurn, kLeastStops - window.stops()));
    }
    // What the window's motion thread gets, as the window says it.
    s.real_time = window.take_the_core();
    s.headless = headless.figures();
    s.window = window.figures();
    std::tie(s.window.busy_p9999_us, s.window.busy_max_us) = window.busy();
    return s;
}

}  // namespace mirtak
