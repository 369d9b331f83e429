// The estimate of a long G-code program: a million lines of contours of short feeds with arcs
// among them and lifts between them, as hobby CAM writes a fine engraving, counted on the
// counting executor from the console's program on the simulated machine. See README.md.
// Usage: bench_gcode_estimate [lines, default 1000000]

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

constexpr int kStepsPerMm = 200;

// Rows of contours 0.1 mm apart across a 100 mm square: each contour a plunge, 40 feeds of
// 0.1 mm with a small arc every fifth, and a lift.
long write_program(const fs::path& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    out << "%\nG21 G90 G94 G17\nS12000 M3\nG0 Z1.000\n";
    long written = 4;
    char line[96];
    for (long contour = 0; written < lines - 3; ++contour) {
        const double x0 = 10 + static_cast<double>(contour % 20) * 4.5;
        const double y = 10 + static_cast<double>(contour / 20 % 800) * 0.1;
        int n = std::snprintf(line, sizeof line, "G0 X%.3f Y%.3f\nG1 Z-0.100 F120\n", x0, y);
        out.write(line, n);
        written += 2;
        double x = x0;
        for (int k = 0; k < 40 && written < lines - 4; ++k, ++written) {
            x += 0.1;
            n = k % 5 == 4
                    ? std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f I0.050 J0 F600\n", x, y)
                    : std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f F600\n", x, y);
            out.write(line, n);
        }
        out << "G0 Z1.000\n";
        ++written;
    }
    out << "M5\nM30\n%\n";
    return written + 3;
}

// The operator's program on the simulated machine on the virtual clock, the program chosen on
// the G-code page, the table watched.
class Program {
  public:
    Program(const fs::path& dir, const fs::path& program) : run_(host_, dir, port()) {
        run_.start();
        MainForm& f = run_.machine().form;
        f.PageControl1.set_active_page(PAGE_PROGRAM);
        f.PageControl2.set_active_page(PAGE_GCODE);
        f.Programs.operator_choose(0);
        f.name_gcode.set_text(program.string());
    }

    JobEstimate estimate() {
        return estimate_job(run_.app(), EstimatedJob::draw,
                            default_counting_costs(host_.frequency()));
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

int run(long lines) {
    const fs::path dir =
        fs::temp_directory_path() / ("bench-gcode-estimate-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream cfg(dir / "cfg.ini");
        cfg << "[SOME]\nitx=" << kStepsPerMm << "\nity=" << kStepsPerMm << "\nitz=" << kStepsPerMm
            << "\nx_gab=150\ny_gab=150\nz_gab=50\nkonech=0\ngab=1\n";
    }
    const fs::path path = dir / "program.nc";
    const long written = write_program(path, lines);
    Program program(dir, path);
    const auto start = std::chrono::steady_clock::now();
    const JobEstimate e = program.estimate();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    const long long steps = e.steps[AXIS_X] + e.steps[AXIS_Y] + e.steps[AXIS_Z];
    if (!e.error.empty()) {
        std::fprintf(stderr, "the estimate ended by an error: %s\n", e.error.c_str());
        return 1;
    }
    std::printf("program: %ld lines, %lld steps, %.3f h of machine time, %.1f mm of work\n",
                written, steps, e.time_s / 3600, e.work_mm);
    std::printf("lines=%ld estimate_s=%.3f steps=%lld time_h=%.3f\n", written, s, steps,
                e.time_s / 3600);
    return 0;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1'000'000;
    return mirtak::run(lines);
}
