// The G-code reader and interpreter on a large generated program, beside a plain line count of
// the same file (the floor any line reader stands on), and the peak memory of a pass over it and
// over a file with a 10 MB line. See README.md.
// Usage: bench_gcode [megabytes, default 100]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "job_readers/gcode_reader.h"
#include "support/line_count.h"

namespace fs = std::filesystem;
using namespace mirtak;

namespace {

// A program as hobby CAM writes one: contours of short feeds with arcs among them, lifts and
// plunges between them, comments, a spindle start, and drill cycles over a grid of holes.
std::uintmax_t write_program(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "%\n(generated for the benchmark)\nG21 G90 G94 G17\nG91.1\nT1 M6\nS12000 M3\n"
           "G0 Z5.000\nG1 F600.0\n";
    char line[160];
    std::uintmax_t lines = 8;
    double at_x = 0;  // where the last line left the tool
    double at_y = 0;
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        const double x = (i % 3000) * 0.05 + 10;
        const double y = (i / 3000 % 2000) * 0.05 + 10;
        int n = 0;
        switch (i % 200) {
            case 0:
                n = std::snprintf(line, sizeof line,
                                  "G0 Z5.000\n(contour %u)\nG0 X%.4f Y%.4f\nG1 Z-0.100 F300.0\n"
                                  "G1 F600.0\n",
                                  i / 200, x, y);
                at_x = x;
                at_y = y;
                lines += 5;
                break;
            case 100:
                n = std::snprintf(line, sizeof line,
                                  "G0 Z5.000\nG81 X%.3f Y%.3f Z-1.600 R1.000 F200.0\nX%.3f\n"
                                  "Y%.3f\nG80\nG0 Z-0.100\nG1\n",
                                  x, y, x + 2.54, y + 2.54);
                at_x = x + 2.54;
                at_y = y + 2.54;
                lines += 7;
                break;
            default:
                if (i % 7 == 3) {
                    // A half circle of 0.05 mm across, from where the tool stands.
                    n = std::snprintf(line, sizeof line, "G3 X%.4f Y%.4f I0.0250 J0\n", at_x + 0.05,
                                      at_y);
                    at_x += 0.05;
                } else {
                    n = std::snprintf(line, sizeof line, "G1 X%.4f Y%.4f\n", x, y);
                    at_x = x;
                    at_y = y;
                }
                ++lines;
                break;
        }
        out.write(line, n);
    }
    out << "M5\nM30\n%\n";
    return lines + 3;
}

// Takes every move, keeping only a sum of the points so that none is optimised away.
class SumSink : public GcodeSink {
  public:
    double sum = 0;
    std::uintmax_t events = 0;

    void rapid(const GcodeRapid& m) override { add(m.to); }
    void feed(const GcodeFeed& m) override { add(m.to); }
    void arc(const GcodeArc& m) override { add(m.centre); }
    void dwell(const GcodeDwell&) override { ++events; }
    void pause(const GcodePause&) override { ++events; }
    void tool_change(const GcodeToolChange&) override { ++events; }
    void spindle(const GcodeSpindle&) override { ++events; }
    void go_home(const GcodeHome& m) override { add(m.to); }
    void program_end(const GcodeEnd&) override { ++events; }

  private:
    void add(const GcodePoint& p) {
        sum += p.x + p.y + p.z;
        ++events;
    }
};

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One check pass in a child process of its own, so that its peak resident memory is the pass's
// (with the program's own code and libraries), whatever this process did before. The child's exit
// code tells how the pass ended: 0 read to the end, 2 refused by the line reader.
double peak_of_pass(const fs::path& file, int& exit_code) {
    rusage usage{};
    int status = 0;
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            check_gcode_file(file);
        } catch (const FileError&) {
            std::_Exit(2);
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    ::wait4(child, &status, 0, &usage);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    const std::uintmax_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const fs::path dir = fs::temp_directory_path() / ("bench-gcode-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path program = dir / "program.nc";
    const fs::path long_line = dir / "long-line.nc";
    const std::uintmax_t lines = write_program(program, mb * 1'000'000);
    {
        std::ofstream out(long_line, std::ios::binary);
        out << "G0 X1\n(";
        const std::string piece(1 << 20, 'x');
        for (int i = 0; i < 10; ++i) {
            out << piece;
        }
        out << ")\nM2\n";
    }
    const double size_mb = static_cast<double>(fs::file_size(program)) / 1e6;

    // The best of a few rounds, the line count, the line reader and the interpreter taking turns
    // so that all see the same load of a shared machine; the file is in the page cache after the
    // first round.
    double count_s = 1e300;
    double lines_s = 1e300;
    double interpret_s = 1e300;
    std::uintmax_t counted = 0;
    std::uintmax_t bytes = 0;
    SumSink sink;
    for (int round = 0; round < 5; ++round) {
        count_s = std::min(count_s, seconds([&] { counted = count_lines(program); }));
        lines_s = std::min(lines_s, seconds([&] {
                               read_file_lines(
                                   program, [&](std::string_view line) { bytes += line.size(); });
                           }));
        interpret_s = std::min(interpret_s, seconds([&] {
                                   sink = SumSink();
                                   read_gcode_file(program, sink);
                               }));
    }
    int program_exit = 0;
    int long_line_exit = 0;
    const double peak_mb = peak_of_pass(program, program_exit);
    const double long_line_peak_mb = peak_of_pass(long_line, long_line_exit);
    fs::remove_all(dir);
    if (program_exit != 0 || long_line_exit != 2 || counted != lines) {
        std::cerr << "bench_gcode: the check pass ended with " << program_exit
                  << ", the long line's with " << long_line_exit << " (2 expected), " << counted
                  << " lines counted of " << lines << "\n";
        return 1;
    }

    std::cout << "program: " << size_mb << " MB, " << lines << " lines, " << sink.events
              << " canonical moves and events; interpreter " << interpret_s << " s, line count "
              << count_s << " s, line reader " << lines_s << " s\n";
    std::cout << "peak memory of a check pass: " << peak_mb << " MB over the program, "
              << long_line_peak_mb << " MB over a file with a 10 MB line (refused)\n";
    std::cout << "(checksum " << sink.sum << ", " << bytes << " bytes read)\n";
    std::cout << "gcode_mb_s=" << size_mb / interpret_s << " wc_mb_s=" << size_mb / count_s
              << " gcode_vs_wc=" << interpret_s / count_s
              << " gcode_vs_lines=" << interpret_s / lines_s << " peak_mb=" << peak_mb
              << " long_line_peak_mb=" << long_line_peak_mb << "\n";
    return 0;
}
