// The desktop program's reaction while the machine runs, on the Qt host with the simulated port
// and real pacing: how soon a STOP click posted during a long jog ends the motion, and how true
// the step pacing stays with processEvents as the pump.

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/step_generator.h"
#include "port/channel_factory.h"
#include "port/lpt_constants.h"
#include "port/simulated_machine.h"
#include "support/bench_folder.h"
#include "support/simulated_port.h"
#include "ui/desktop.h"
#include "ui/main_window.h"

namespace mirtak {
namespace {

constexpr double kStepsPerMm = 400;
constexpr int kStopTrials = 200;

struct Figures {
    double p50;
    double p99;
    double max;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1,
                          static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    return {at(0.5), at(0.99), v.back()};
}

// A port write as the listener saw it, on the host's clock.
struct Write {
    std::int64_t ns;
    std::uint8_t value;
};

// A click on the widget, posted as the window system would: it is handled by the next pump.
void post_click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

struct StopFigures {
    Figures last_step_us;  // posted click to the last step of the jog (0 when none followed)
    Figures handled_us;    // posted click to the end of the STOP handler
};

// Long jogs of 100 mm at 14.286 mm/s (175 µs a step), each stopped by a click posted at a random
// moment 5 to 25 ms into it. The motors stay on after the STOP here: releasing them first waits
// one pacing period at 0.6 mm/s (7.5 ms), which would hide the window's own reaction.
StopFigures measure_stop(Desktop& desktop, std::vector<Write>& writes) {
    TForm1& window = desktop.form1();
    desktop.machine().form.off_dv_ru.set_checked(false);
    window.findChild<QSlider*>("TrackBar1")->setValue(100);
    window.findChild<QSlider*>("TrackBar2")->setValue(12);
    auto* stop = window.findChild<QPushButton*>("B_stop");
    auto* jog = window.findChild<QPushButton*>("B_right");
    std::int64_t handled = 0;
    QObject::connect(stop, &QPushButton::clicked, [&] { handled = desktop.host().now(); });
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay_ms(5, 25);
    std::vector<double> last_step;
    std::vector<double> handling;
    for (int trial = 0; trial < kStopTrials; ++trial) {
        writes.clear();
        std::int64_t posted = 0;
        QTimer::singleShot(delay_ms(random), [&] {
            posted = desktop.host().now();
            post_click(stop);
        });
        jog->click();
        std::int64_t last = posted;
        for (const Write& w : writes) {
            last = std::max(last, w.ns);
        }
        last_step.push_back(static_cast<double>(last - posted) / 1000.0);
        handling.push_back(static_cast<double>(handled - posted) / 1000.0);
    }
    return {figures(last_step), figures(handling)};
}

// The Qt host, noting for every pacing wait when it was asked for and its deadline.
class WaitRecordingHost : public QtHost {
  public:
    struct Wait {
        std::int64_t asked;
        std::int64_t deadline;
    };
    void pump_until(std::int64_t deadline) override {
        const std::int64_t asked = now();
        QtHost::pump_until(deadline);
        waits.push_back({asked, deadline});
    }
    std::vector<Wait> waits;
};

// The pacing error of each step's first byte against its deadline, as bench_step_timing measures
// it, here with processEvents as the pump and the window's two timers running.
Figures measure_pacing(double period_us, std::int32_t steps) {
    Forms forms;
    WaitRecordingHost host;
    Machine m(forms, host, ".", simulated_port);
    SimulatedMachine* sim = &open_simulated_port(m);
    sim->clear_accesses();
    sim->set_clock([&host] { return host.now(); });
    sim->set_phase_wiring();
    m.state.steps_per_mm[AXIS_X] = kStepsPerMm;
    sim->set_units_per_mm(AXIS_X, kStepsPerMm);
    int ticks = 0;
    m.form.Timer1.on_timer = [&ticks] { ++ticks; };
    m.form.Timer4.on_timer = [&ticks] { ++ticks; };
    host.attach_timer(m.form.Timer1);
    host.attach_timer(m.form.Timer4);
    host.waits.reserve(static_cast<std::size_t>(steps));
    sim->set_recording(true);
    lpt_out(m, AXIS_X, steps, 1.8 / (kStepsPerMm * period_us * 1e-6));
    sim->set_recording(false);

    std::vector<std::int64_t> first_writes;
    std::size_t in_step = 0;
    for (const RecordedAccess& a : sim->accesses()) {
        if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
            if (in_step == 0) {
                first_writes.push_back(a.time_ns);
            }
            in_step = (in_step + 1) % 3;
        }
    }
    const std::size_t n = std::min(first_writes.size(), host.waits.size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& w = host.waits[i];
        errors.push_back(static_cast<double>(first_writes[i] - std::max(w.asked, w.deadline)) /
                         1000.0);
    }
    return figures(errors);
}

// The cost of one pump of an idle event loop.
double pump_ns() {
    QtHost host;
    constexpr int kPumps = 100000;
    const std::int64_t start = host.now();
    for (int i = 0; i < kPumps; ++i) {
        host.pump();
    }
    return static_cast<double>(host.now() - start) / kPumps;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    using namespace mirtak;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const std::filesystem::path dir = config_folder();
    std::vector<Write> writes;
    writes.reserve(1 << 20);
    // The steps inline, then on the motion thread (which records into the reserved writes).
    StopFigures stop{};
    StopFigures thread_stop{};
    for (const bool motion_thread : {false, true}) {
        RunPort port{make_simulated_channel()};
        port.on_access = [&writes](const Machine& m, const PortAccess& a) {
            if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
                writes.push_back({m.host.now(), a.value});
            }
        };
        Desktop desktop(dir, std::move(port),
                        motion_thread ? WindowMotion::motion_thread : WindowMotion::inline_steps);
        desktop.start();
        (motion_thread ? thread_stop : stop) = measure_stop(desktop, writes);
        const StopFigures& f = motion_thread ? thread_stop : stop;
        std::printf(
            "STOP posted during a jog, %d trials, %s: to the last step p50_us=%.1f p99_us=%.1f "
            "max_us=%.1f; to the handler done p50_us=%.1f p99_us=%.1f max_us=%.1f\n",
            kStopTrials, motion_thread ? "motion thread" : "inline", f.last_step_us.p50,
            f.last_step_us.p99, f.last_step_us.max, f.handled_us.p50, f.handled_us.p99,
            f.handled_us.max);
    }
    std::filesystem::remove_all(dir);
    measure_pacing(50, 20000);  // warm-up
    const Figures fast = measure_pacing(50, 20000);
    std::printf("pacing at 50 us, 20000 steps: p50_us=%.3f p99_us=%.3f max_us=%.3f\n", fast.p50,
                fast.p99, fast.max);
    const Figures slow = measure_pacing(500, 4000);
    std::printf("pacing at 500 us, 4000 steps: p50_us=%.3f p99_us=%.3f max_us=%.3f\n", slow.p50,
                slow.p99, slow.max);
    const double pump = pump_ns();
    std::printf("one idle processEvents: %.0f ns\n", pump);
    std::printf(
        "stop_p50_us=%.1f stop_p99_us=%.1f stop_max_us=%.1f handled_p99_us=%.1f "
        "p50_us=%.3f p99_us=%.3f max_us=%.3f p50_500_us=%.3f p99_500_us=%.3f max_500_us=%.3f "
        "pump_ns=%.0f thread_stop_p99_us=%.1f thread_stop_max_us=%.1f\n",
        stop.last_step_us.p50, stop.last_step_us.p99, stop.last_step_us.max, stop.handled_us.p99,
        fast.p50, fast.p99, fast.max, slow.p50, slow.p99, slow.max, pump,
        thread_stop.last_step_us.p99, thread_stop.last_step_us.max);
    return 0;
}
