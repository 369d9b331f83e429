// The step generator's timing on the simulated port, paced in real time on the steady clock.

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_machine.h"
#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/motion_thread.h"
#include "core/moves.h"
#include "core/step_generator.h"
#include "port/lpt_constants.h"
#include "port/port_log.h"
#include "port/simulated_machine.h"
#include "side_by_side.h"
#include "support/simulated_port.h"

namespace mirtak {
namespace {

constexpr double kStepsPerMm = 400;

// The real-time headless host, noting for every pacing wait when it was asked for and its deadline.
class WaitRecordingHost : public Host {
  public:
    struct Wait {
        std::int64_t asked;
        std::int64_t deadline;
    };

    std::int64_t frequency() override { return host_.frequency(); }
    std::int64_t now() override { return host_.now(); }
    void pump() override { host_.pump(); }
    void pump_until(std::int64_t deadline) override {
        const std::int64_t asked = host_.now();
        host_.pump_until(deadline);
        if (recording) {
            waits.push_back({asked, deadline});
        }
    }
    void attach_timer(Timer& timer) override { host_.attach_timer(timer); }
    void message_box(std::string_view text, std::string_view caption) override {
        host_.message_box(text, caption);
    }
    void error_box(std::string_view text) override { host_.error_box(text); }
    void show_continue(ContinueForm& dialog) override { host_.show_continue(dialog); }
    void beep() override { host_.beep(); }
    bool open_file(FileDialog& dialog) override { return host_.open_file(dialog); }
    void terminate() override { host_.terminate(); }

    bool recording = true;
    std::vector<Wait> waits;

  private:
    HeadlessHost host_{{.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0}};
};

struct Bench {
    Bench() : machine(forms, host, ".", simulated_port) {
        sim = &open_simulated_port(machine);
        sim->set_clock([this] { return host.now(); });
        sim->set_phase_wiring();
        machine.state.steps_per_mm[AXIS_X] = kStepsPerMm;
        sim->set_units_per_mm(AXIS_X, kStepsPerMm);
    }

    Forms forms;
    WaitRecordingHost host;
    Machine machine;
    SimulatedMachine* sim = nullptr;
};

struct Figures {
    double p50_us;
    double p99_us;
    double max_us;
};

double speed_for_period_us(double period_us) {
    return 1.8 / (kStepsPerMm * period_us * 1e-6);
}

// Runs `steps` steps at the commanded period and compares each step's first byte with its schedule.
Figures measure(Bench& b, double period_us, std::int32_t steps) {
    b.host.waits.clear();
    b.host.waits.reserve(static_cast<std::size_t>(steps));
    b.sim->clear_accesses();
    b.sim->set_recording(true);
    lpt_out(b.machine, AXIS_X, steps, speed_for_period_us(period_us));
    b.sim->set_recording(false);

    std::vector<std::int64_t> first_writes;
    std::size_t in_step = 0;
    for (const RecordedAccess& a : b.sim->accesses()) {
        if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
            if (in_step == 0) {
                first_writes.push_back(a.time_ns);
            }
            in_step = (in_step + 1) % 3;
        }
    }
    const std::size_t n = std::min(first_writes.size(), b.host.waits.size());
    std::vector<double> errors_us;
    errors_us.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& w = b.host.waits[i];
        const std::int64_t scheduled = std::max(w.asked, w.deadline);
        errors_us.push_back(static_cast<double>(first_writes[i] - scheduled) / 1000.0);
    }
    std::sort(errors_us.begin(), errors_us.end());
    const auto at = [&](double q) {
        return errors_us[std::min(errors_us.size() - 1,
                                  static_cast<std::size_t>(q * static_cast<double>(n)))];
    };
    return {at(0.5), at(0.99), errors_us.back()};
}

double max_rate_hz(Bench& b, std::int32_t steps) {
    b.sim->set_recording(false);
    b.host.recording = false;
    const std::int64_t start = b.host.now();
    lpt_out(b.machine, AXIS_X, steps, 1e12);  // a period far below one tick: no wait is due
    const std::int64_t elapsed = b.host.now() - start;
    return static_cast<double>(steps) * 1e9 / static_cast<double>(elapsed);
}

// Wall time of a million steps at a 600 µs period (ten minutes of motion) on the virtual clock,
// with Timer4 running: what a long headless job costs.
double virtual_million_steps_s() {
    Forms forms;
    HeadlessHost host;
    Machine machine(forms, host, ".", simulated_port);
    machine.port_connection = machine.make_port();
    machine.port_connection->set_access_listener(
        [&host](const PortAccess&) { host.charge_port_access(); });
    machine.port_connection->simulated_machine()->set_recording(false);
    machine.state.steps_per_mm[AXIS_X] = kStepsPerMm;
    host.attach_timer(forms.Form1.Timer4);
    const auto start = std::chrono::steady_clock::now();
    lpt_out(machine, AXIS_X, 1'000'000, speed_for_period_us(600));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Steps a second of the console's run on the virtual clock: a diagonal move of 1.7 million steps
// in phase mode, each port access charged to the clock as the console does, Timer4 running, and
// with `log` every access written to the port log (into /dev/null, so the disk is not measured):
// one run.
double virtual_steps_per_s(bool log) {
    Forms forms;
    HeadlessHost host;
    Machine machine(forms, host, ".", simulated_port);
    open_simulated_port(machine);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::optional<PortLog> port_log;
    if (log) {
        port_log.emplace([null_fd](std::string_view lines) {
            if (::write(null_fd, lines.data(), lines.size()) < 0) {
                std::perror("/dev/null");
            }
        });
    }
    const std::int64_t log_start = host.now();
    machine.port_connection->set_access_listener([&](const PortAccess& a) {
        if (port_log) {
            port_log->add(host.now() - log_start, a);
        }
        host.charge_port_access();
    });
    const SimulatedMachine& sim = gear_for_bench(machine, kStepsPerMm);
    host.attach_timer(forms.Form1.Timer4);
    const auto start = std::chrono::steady_clock::now();
    move_to_xy(machine, 2500, 1786.25, speed_for_period_us(600));
    port_log.reset();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(null_fd);
    const std::int64_t steps = sim.axis(AXIS_X).steps + sim.axis(AXIS_Y).steps;
    return static_cast<double>(steps) / s;
}

// The best of five runs without the port log and of five with it, taken in turns, so that a
// slower minute of a shared machine weighs on both alike.
std::pair<double, double> virtual_steps_per_s_without_and_with_log() {
    double dry = 0;
    double logged = 0;
    for (int run = 0; run < 5; ++run) {
        dry = std::max(dry, virtual_steps_per_s(false));
        logged = std::max(logged, virtual_steps_per_s(true));
    }
    return {dry, logged};
}

// A busy interface thread against the step generator: up to 20 000 steps of X at 50 µs on the real
// clock while Timer4's handler stands in for painting, busy for 2 ms every 20 ms, and STOP set by
// a nested action 100 ms in. Made inline, every paint holds the next step back; made on the motion
// thread, no paint can. The largest gap between two steps' first bytes beyond the period, and the
// time from STOP to the last step byte (0: the run was in its wait, and no byte followed STOP).
struct PaintedRun {
    double max_late_us;
    double stop_to_last_step_us;
};

PaintedRun run_while_painting(bool motion_thread) {
    Forms forms;
    HeadlessHost host({.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0});
    Machine machine(forms, host, ".", simulated_port);
    SimulatedMachine* sim = &open_simulated_port(machine);
    sim->set_clock([&host] { return host.now(); });
    sim->set_phase_wiring();
    machine.state.steps_per_mm[AXIS_X] = kStepsPerMm;
    sim->set_units_per_mm(AXIS_X, kStepsPerMm);
    Timer& paint = forms.Form1.Timer4;
    paint.set_interval(20);
    paint.on_timer = [&host] {
        const std::int64_t until = host.now() + 2'000'000;
        while (host.now() < until) {
        }
    };
    host.attach_timer(paint);
    std::optional<MotionThread> thread;
    if (motion_thread) {
        thread.emplace();
        machine.port_connection->share_between_threads();
        machine.executor = &*thread;
    }
    std::int64_t stopped = 0;
    host.schedule(
        [&] {
            stopped = host.now();
            machine.state.stop_flag = true;
        },
        host.now() + 100'000'000, true);
    sim->set_recording(true);
    lpt_out(machine, AXIS_X, 20000, speed_for_period_us(50));
    machine.executor = &inline_executor();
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
    std::int64_t max_gap = 0;
    for (std::size_t i = 1; i < first_writes.size(); ++i) {
        max_gap = std::max(max_gap, first_writes[i] - first_writes[i - 1]);
    }
    const std::int64_t last = sim->accesses().empty() ? stopped : sim->accesses().back().time_ns;
    return {std::max(0.0, static_cast<double>(max_gap - 50'000) / 1000.0),
            std::max(0.0, static_cast<double>(last - stopped) / 1000.0)};
}

// The machine's own noise floor: a bare loop on the clock for `ms`, counting the stalls longer
// than a microsecond (interrupts, preemption, a hypervisor's stolen time) and the share of the
// time they took. A stall that covers a step's deadline makes that step late by its remainder.
struct Noise {
    double stalls_per_s;
    double stolen_pct;
};

Noise measure_noise(Host& host, int ms) {
    const std::int64_t start = host.now();
    const std::int64_t end = start + std::int64_t{ms} * 1'000'000;
    std::int64_t prev = start;
    std::int64_t stalls = 0;
    std::int64_t stolen = 0;
    for (std::int64_t t = host.now(); t < end; t = host.now()) {
        if (t - prev > 1000) {
            ++stalls;
            stolen += t - prev;
        }
        prev = t;
    }
    const double seconds = static_cast<double>(prev - start) / 1e9;
    return {static_cast<double>(stalls) / seconds,
            100.0 * static_cast<double>(stolen) / static_cast<double>(prev - start)};
}

// The window needs an X display: without one the program runs itself again under a virtual X
// server of its own, once.
void ensure_display(char** argv) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("MIRTAK_BENCH_XVFB") != nullptr) {
        return;
    }
    ::setenv("MIRTAK_BENCH_XVFB", "1", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
    for (char** a = argv; *a != nullptr; ++a) {
        args.push_back(*a);
    }
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(1);
}

// --seconds S: how long each side of the side-by-side measurement runs (10 s unless given).
double seconds_from(int argc, char** argv) {
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S]\n", argv[0]);
            std::exit(2);
        }
    }
    if (!(seconds > 0)) {
        std::fprintf(stderr, "--seconds wants a time above 0\n");
        std::exit(2);
    }
    return seconds;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    using namespace mirtak;
    const double seconds = seconds_from(argc, argv);
    ensure_display(argv);
    Bench bench;
    // Warm up at full size, so the recordings have their memory before anything is measured.
    measure(bench, 50, 20000);
    const Figures fast = measure(bench, 50, 20000);
    std::printf("period_us=50 steps=20000 p50_us=%.3f p99_us=%.3f max_us=%.3f\n", fast.p50_us,
                fast.p99_us, fast.max_us);
    const Figures slow = measure(bench, 500, 4000);
    std::printf("period_us=500 steps=4000 p50_us=%.3f p99_us=%.3f max_us=%.3f\n", slow.p50_us,
                slow.p99_us, slow.max_us);
    const double rate = max_rate_hz(bench, 500000);
    std::printf("no wait due: steps=500000 rate_hz=%.0f\n", rate);
    const double million_s = virtual_million_steps_s();
    std::printf("virtual clock: 1000000 steps at 600 us in %.2f s\n", million_s);
    const auto [dry, logged] = virtual_steps_per_s_without_and_with_log();
    std::printf(
        "virtual clock, diagonal: %.2f M steps/s, %.2f M steps/s with the port log (%.2fx)\n",
        dry / 1e6, logged / 1e6, dry / logged);
    const PaintedRun painted_inline = run_while_painting(false);
    const PaintedRun painted_thread = run_while_painting(true);
    std::printf(
        "painting 2 ms every 20 ms, 50 us steps: inline max_late_us=%.1f stop_us=%.1f, "
        "motion thread max_late_us=%.1f stop_us=%.1f\n",
        painted_inline.max_late_us, painted_inline.stop_to_last_step_us, painted_thread.max_late_us,
        painted_thread.stop_to_last_step_us);
    const Noise noise = measure_noise(bench.host, 500);
    std::printf("bare clock loop: stalls_per_s=%.0f stolen_pct=%.2f\n", noise.stalls_per_s,
                noise.stolen_pct);
    const SideBySide side = measure_side_by_side(argc, argv, seconds);
    std::printf("%s\n", side.real_time.c_str());
    for (const auto& [name, f] :
         {std::pair{"headless", side.headless}, std::pair{"window", side.window}}) {
        std::printf(
            "%s, motion thread, %.0f s at %.1f us: %ld steps, lateness p99_us=%.2f p9999_us=%.2f "
            "max_us=%.1f; %d STOPs, to the last step p99_us=%.1f max_us=%.1f, from the flag set "
            "p99_us=%.1f max_us=%.1f\n",
            name, seconds, f.period_us, f.steps, f.p99_us, f.p9999_us, f.max_us, f.stops,
            f.stop_p99_us, f.stop_max_us, f.handled_stop_p99_us, f.handled_stop_max_us);
    }
    std::printf(
        "p50_us=%.3f p99_us=%.3f max_us=%.3f p50_500_us=%.3f p99_500_us=%.3f max_500_us=%.3f "
        "max_rate_hz=%.0f virtual_million_s=%.2f virtual_msteps_s=%.2f port_log_ratio=%.2f "
        "painted_inline_max_late_us=%.1f painted_thread_max_late_us=%.1f "
        "painted_thread_stop_us=%.1f stalls_per_s=%.0f stolen_pct=%.2f period_us=%.1f "
        "headless_p99_lateness_us=%.2f headless_p9999_lateness_us=%.2f "
        "headless_max_lateness_us=%.1f headless_stop_p99_us=%.1f headless_stop_max_us=%.1f "
        "window_p99_lateness_us=%.2f window_p9999_lateness_us=%.2f window_max_lateness_us=%.1f "
        "window_stop_p99_us=%.1f window_stop_max_us=%.1f window_handled_stop_p99_us=%.1f "
        "window_handled_stop_max_us=%.1f window_busy_p9999_us=%.1f window_busy_max_us=%.1f\n",
        fast.p50_us, fast.p99_us, fast.max_us, slow.p50_us, slow.p99_us, slow.max_us, rate,
        million_s, dry / 1e6, dry / logged, painted_inline.max_late_us, painted_thread.max_late_us,
        painted_thread.stop_to_last_step_us, noise.stalls_per_s, noise.stolen_pct,
        side.headless.period_us, side.headless.p99_us, side.headless.p9999_us, side.headless.max_us,
        side.headless.stop_p99_us, side.headless.stop_max_us, side.window.p99_us,
        side.window.p9999_us, side.window.max_us, side.window.stop_p99_us, side.window.stop_max_us,
        side.window.handled_stop_p99_us, side.window.handled_stop_max_us, side.window.busy_p9999_us,
        side.window.busy_max_us);
    return 0;
}
