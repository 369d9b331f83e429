// The example jobs on motors of start 10 mm/s, acceleration 500 mm/s² and maximum 60 mm/s, on
// the simulated machine on the virtual clock: each job run at the start speed without ramps, and
// at 60 mm/s on ramps at the motors' limits. Printed per job: both times, the steps the motors
// lost on ramps, and the time-optimal lower bound of the ramped run's path: each stretch of moves
// between two actions that are not moves (a spindle byte, a release, a dwell, a single run) as one
// straight line of their lengths, under the loosest limits of its moves, so that no corner costs
// anything. The ramped run is made twice: on the host's usual µs a pump and a port access, where
// two axes' steps due within one step's accesses reach their motors apart, and on a port whose
// accesses take no time. Last line: the worst ratios of the three jobs and the lost steps of all.

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/machine_run.h"
#include "core/headless_host.h"
#include "core/ramp_profile.h"
#include "core/ramped_move.h"
#include "port/channel_factory.h"
#include "port/simulated_machine.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

constexpr MotorLimits kMotor{10, 500, 60};

// Makes the steps as the inline executor does and adds up the lower bound of the ramped moves.
class BoundingExecutor : public MotionExecutor {
  public:
    bool run_steps(Machine& m, const StepRun& run) override {
        close_stretch();
        return inline_executor().run_steps(m, run);
    }
    bool run_move(Machine& m, const CoordinatedMove& move) override {
        if (ramps_apply(m.state, move)) {
            long double length = 0;
            const AxisTable<long double> unit = move_unit(m.state, move, length);
            for (int a = AXIS_X; a <= AXIS_Z; ++a) {
                const long double share = std::fabs(unit[a]);
                if (share > 0) {
                    start_ = std::max(start_, m.state.start_speed[a] / share);
                    accel_ = std::max(accel_, m.state.acceleration[a] / share);
                    top_ = std::max(top_, std::min<long double>(m.state.max_speed[a] / share,
                                                                asked_speed(move, unit)));
                }
            }
            length_ += length;
        }
        return MotionExecutor::run_move(m, move);
    }
    bool release_motors(Machine& m, int attempts) override {
        close_stretch();
        return inline_executor().release_motors(m, attempts);
    }
    bool write_output(Machine& m, int value) override {
        close_stretch();
        return inline_executor().write_output(m, value);
    }
    void dwell(Machine& m, std::int64_t ticks) override {
        close_stretch();
        inline_executor().dwell(m, ticks);
    }

    double bound_s() {
        close_stretch();
        return static_cast<double>(bound_);
    }

  private:
    void close_stretch() {
        if (length_ > 0) {
            const long double start = std::min(start_, top_);
            bound_ += plan_ramp(length_, start, top_, start, accel_).total_time;
        }
        length_ = start_ = accel_ = top_ = 0;
    }

    long double length_ = 0;
    long double start_ = 0;
    long double accel_ = 0;
    long double top_ = 0;
    long double bound_ = 0;
};

struct Job {
    const char* name;
    const char* file;
    bool gerber_page;
    bool drill;
};

struct Result {
    double seconds = 0;
    double bound_s = 0;
    std::int64_t lost = 0;
};

void write_cfg(const fs::path& dir, bool ramps) {
    std::ifstream in(fs::path(MIRTAK_EXAMPLES) / "machine" / "cfg.ini");
    std::ofstream out(dir / "cfg.ini");
    out << in.rdbuf();
    if (ramps) {
        for (const char* axis : {"x", "y", "z"}) {
            out << "vstart_" << axis << "=" << kMotor.start_mm_s << "\nacc_" << axis << "="
                << kMotor.accel_mm_s2 << "\nvmax_" << axis << "=" << kMotor.max_mm_s << "\n";
        }
    }
}

// `access_ns`: what each pump and port access costs on the virtual clock.
Result run_job(const fs::path& dir, const Job& job, bool ramps, std::int64_t access_ns = 1000) {
    write_cfg(dir, ramps);
    HeadlessHost host(HeadlessHostOptions{false, access_ns, access_ns});
    RunPort port{make_simulated_channel()};
    port.on_access = [&host](const Machine&, const PortAccess&) { host.charge_port_access(); };
    port.motors = {kMotor, kMotor, kMotor};
    MachineRun run(host, dir, std::move(port));
    run.start();
    BoundingExecutor bounding;
    Machine& m = run.machine();
    m.executor = &bounding;
    MainForm& f = m.form;
    const std::string speed = ramps ? "60" : "10";
    for (Edit* e : {&f.e_sped, &f.e_sped2, &f.e_sped_dow, &f.e_sped_up}) {
        e->set_text(speed);
    }
    const std::string file = (fs::path(MIRTAK_EXAMPLES) / job.file).string();
    f.PageControl1.set_active_page(PAGE_PROGRAM);
    if (job.gerber_page) {
        f.PageControl2.set_active_page(PAGE_GERBER);
        f.OpenFile.file_name = file;
        run.input([&f] { f.BitBtn2.operator_click(); });
    } else {
        f.PageControl2.set_active_page(PAGE_DXF);
        f.Programs.operator_choose(job.drill ? 1 : 0);
        f.name_files.set_text(file);
    }
    const std::int64_t start = host.now();
    run.input([&f, &job] { (job.drill ? f.B_drill : f.B_risov).operator_click(); });
    Result r;
    r.seconds = static_cast<double>(host.now() - start) / static_cast<double>(host.frequency());
    r.bound_s = bounding.bound_s();
    const SimulatedMachine& sim = *m.port_connection->simulated_machine();
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        r.lost += sim.lost_steps(a);
    }
    return r;
}

int run() {
    const fs::path dir = fs::temp_directory_path() / ("bench-motion-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Job jobs[] = {{"drawing", "drawing.dxf", false, false},
                        {"board_gbr", "board.gbr", true, false},
                        {"board_drl", "board.drl", true, true}};
    double ramp_ratio = 0;
    double optimal_ratio = 0;
    std::int64_t lost = 0;
    std::int64_t lost_instant = 0;
    for (const Job& job : jobs) {
        const Result constant = run_job(dir, job, false);
        const Result ramped = run_job(dir, job, true);
        const Result instant = run_job(dir, job, true, 0);
        const double ratio = ramped.seconds / constant.seconds;
        const double optimal = ramped.seconds / ramped.bound_s;
        std::printf(
            "job=%s constant_s=%.3f ramp_s=%.3f bound_s=%.3f lost_constant=%lld "
            "lost=%lld lost_instant_port=%lld\n",
            job.name, constant.seconds, ramped.seconds, ramped.bound_s,
            static_cast<long long>(constant.lost), static_cast<long long>(ramped.lost),
            static_cast<long long>(instant.lost));
        ramp_ratio = std::max(ramp_ratio, ratio);
        optimal_ratio = std::max(optimal_ratio, optimal);
        lost += ramped.lost;
        lost_instant += instant.lost;
    }
    fs::remove_all(dir);
    std::printf(
        "ramp_time_ratio=%.3f optimal_time_ratio=%.3f lost_steps=%lld "
        "lost_steps_instant_port=%lld\n",
        ramp_ratio, optimal_ratio, static_cast<long long>(lost),
        static_cast<long long>(lost_instant));
    return 0;
}

}  // namespace
}  // namespace mirtak

int main() {
    return mirtak::run();
}
