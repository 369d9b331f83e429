// The job estimate of long drawings: one pen-down polyline of short lines, as a drawing of fine
// detail is, timed on the counting executor; the 10 000 line drawing is also run on the simulated
// machine on the virtual clock, whose time the estimate must give.

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/estimate.h"
#include "app/machine_run.h"
#include "core/headless_host.h"
#include "port/channel_factory.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// 100 steps per mm at the job edits' 2 mm/s: 100 000 lines of 0.86 mm take some 15 hours.
constexpr int kStepsPerMm = 100;
constexpr int kColumns = 140;
constexpr int kRows = 140;

// The polyline's k-th point: along rows 1 mm apart, 0.7 mm on and 0.5 mm up or down from one column
// to the next, the rows walked back and forth and begun again at the bottom once the table is full.
void point(long k, double& x, double& y) {
    const long row = k / kColumns;
    const long column = k % kColumns;
    const long along = row % 2 == 0 ? column : kColumns - 1 - column;
    x = 2.0 + 0.7 * static_cast<double>(along);
    y = 2.0 + static_cast<double>(row % kRows) + (along % 2 == 0 ? 0.0 : 0.5);
}

void write_drawing(const fs::path& path, long lines) {
    std::ofstream out(path);
    out << "  0\nSECTION\n  2\nENTITIES\n";
    double x1 = 0;
    double y1 = 0;
    point(0, x1, y1);
    for (long k = 1; k <= lines; ++k) {
        double x2 = 0;
        double y2 = 0;
        point(k, x2, y2);
        out << "  0\nLINE\n  8\n0\n 10\n"
            << x1 << "\n 20\n"
            << y1 << "\n 11\n"
            << x2 << "\n 21\n"
            << y2 << "\n";
        x1 = x2;
        y1 = y2;
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
}

// 100 000 lines between points spread over a 400 x 400 mm table, each some 200 mm long: the
// estimate of a drawing whose moves are long, which a count step by step pays for by its steps.
constexpr long kSpreadLines = 100'000;
constexpr int kSpreadTable = 400;

void write_spread_drawing(const fs::path& path) {
    std::ofstream out(path);
    out << "  0\nSECTION\n  2\nENTITIES\n";
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0 * kSpreadTable;
    };
    double x1 = next();
    double y1 = next();
    for (long k = 1; k <= kSpreadLines; ++k) {
        const double x2 = next();
        const double y2 = next();
        out << "  0\nLINE\n  8\n0\n 10\n"
            << x1 << "\n 20\n"
            << y1 << "\n 11\n"
            << x2 << "\n 21\n"
            << y2 << "\n";
        x1 = x2;
        y1 = y2;
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
}

void write_cfg(const fs::path& dir, int table_xy) {
    std::ofstream cfg(dir / "cfg.ini");
    cfg << "[SOME]\nitx=" << kStepsPerMm << "\nity=" << kStepsPerMm << "\nitz=" << kStepsPerMm
        << "\nx_gab=" << table_xy << "\ny_gab=" << table_xy << "\nz_gab=50\nkonech=0\ngab=0\n";
}

// The operator's program on the simulated machine on the virtual clock, the drawing chosen.
class Program {
  public:
    Program(const fs::path& dir, const fs::path& drawing) : run_(host_, dir, port()) {
        run_.start();
        MainForm& f = run_.machine().form;
        f.PageControl1.set_active_page(PAGE_PROGRAM);
        f.PageControl2.set_active_page(PAGE_DXF);
        f.Programs.operator_choose(0);
        f.name_files.set_text(drawing.string());
    }

    JobEstimate estimate() {
        return estimate_job(run_.app(), EstimatedJob::draw,
                            default_counting_costs(host_.frequency()));
    }

    // The job run on the simulated machine; seconds of the virtual clock.
    double run_job() {
        const std::int64_t start = host_.now();
        run_.input([this] { run_.machine().form.B_risov.operator_click(); });
        return static_cast<double>(host_.now() - start) / static_cast<double>(host_.frequency());
    }

  private:
    RunPort port() {
        RunPort p{make_simulated_channel()};
        p.on_access = [this](const Machine&, const PortAccess&) { host_.charge_port_access(); };
        return p;
    }

    HeadlessHost host_;
    MachineRun run_;
};

int run() {
    const fs::path dir =
        fs::temp_directory_path() / ("bench-estimate-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write_cfg(dir, 150);
    double estimate_ms_100000 = 0;
    double error_pct = 0;
    for (const long lines : {1'000L, 10'000L, 100'000L}) {
        const fs::path drawing = dir / ("lines-" + std::to_string(lines) + ".dxf");
        write_drawing(drawing, lines);
        Program program(dir, drawing);
        const auto start = std::chrono::steady_clock::now();
        const JobEstimate e = program.estimate();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("lines=%ld estimate_ms=%.1f time_h=%.3f work_mm=%.1f steps=%lld\n", lines, ms,
                    e.time_s / 3600, e.work_mm,
                    static_cast<long long>(e.steps[AXIS_X] + e.steps[AXIS_Y] + e.steps[AXIS_Z]));
        if (lines == 10'000) {
            const double run_s = program.run_job();
            error_pct = std::fabs(e.time_s - run_s) / run_s * 100;
            std::printf("lines=%ld run_s=%.6f estimate_s=%.6f\n", lines, run_s, e.time_s);
        }
        if (lines == 100'000) {
            estimate_ms_100000 = ms;
        }
    }
    const fs::path spread_dir = dir / "spread";
    fs::create_directories(spread_dir);
    write_cfg(spread_dir, kSpreadTable);
    const fs::path spread = spread_dir / "spread.dxf";
    write_spread_drawing(spread);
    double estimate_ms_spread = 0;
    {
        Program program(spread_dir, spread);
        const auto start = std::chrono::steady_clock::now();
        const JobEstimate e = program.estimate();
        estimate_ms_spread =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("spread lines=%ld estimate_ms=%.1f time_h=%.3f work_mm=%.1f steps=%lld\n",
                    kSpreadLines, estimate_ms_spread, e.time_s / 3600, e.work_mm,
                    static_cast<long long>(e.steps[AXIS_X] + e.steps[AXIS_Y] + e.steps[AXIS_Z]));
    }
    fs::remove_all(dir);
    std::printf("estimate_ms_100000=%.1f error_pct=%.6f estimate_ms_spread=%.1f\n",
                estimate_ms_100000, error_pct, estimate_ms_spread);
    return 0;
}

}  // namespace
}  // namespace mirtak

int main() {
    return mirtak::run();
}
