// Reading throughput of the DXF reader and of the Gerber interpreter on large generated files,
// beside a plain line count of the same files (the floor any line reader has to stand on).
// Usage: bench_readers [DXF megabytes, default 300] [Gerber lines, default 1000000]
#include <fcntl.h>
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

#include "job_readers/dxf_reader.h"
#include "job_readers/gerber_interpreter.h"
#include "job_readers/line_reader.h"
#include "support/line_count.h"

namespace fs = std::filesystem;
using namespace mirtak;

namespace {

// The entities a drawing program writes, with the handle, owner, subclass and layer lines that the
// reader must pass over.
void write_dxf(const fs::path& path, std::uintmax_t bytes) {
    // Binary mode keeps the line ends as written, so the file mixes the bare LF of the arcs with
    // the CRLF of the lines and the reader meets both.
    std::ofstream out(path, std::ios::binary);
    out << "  0\nSECTION\n  2\nENTITIES\n";
    char entity[512];
    // The size is tested before each entity, so the file ends up past `bytes` by up to one entity
    // and the trailer. With 0 it holds only the section frame.
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        // Entities fill a grid of 4000 columns, row by row, with a small shift so the decimals
        // vary: i = 4001 gives x = 0.125 + 0.0001 * 4 = 0.1254 and y = 0.25 + 1.23456 = 1.48456.
        const double x = (i % 4000) * 0.125 + 0.0001 * (i % 7);
        const double y = (i / 4000 % 4000) * 0.25 + 1.23456;
        int n;
        if (i % 10 == 9) {
            // One entity in ten is an arc. For i = 179 the angles run from 350 to 395, so an end
            // angle can pass 360.
            n = std::snprintf(entity, sizeof entity,
                              "  0\nARC\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\n"
                              "AcDbCircle\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n%.4f\n100\n"
                              "AcDbArc\n 50\n%.3f\n 51\n%.3f\n",
                              i, x, y, 1.5 + i % 5, 10.0 * (i % 36), 10.0 * (i % 36) + 45);
        } else {
            n = std::snprintf(
                entity, sizeof entity,
                "  0\r\nLINE\r\n  5\r\n%X\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n"
                "0\r\n100\r\nAcDbLine\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n"
                " 11\r\n%.6f\r\n 21\r\n%.6f\r\n 31\r\n0.0\r\n",
                i, x, y, x + 3.5, y - 1.25);
        }
        // snprintf returns the length the full text needs, even when it cuts the text short, so
        // `entity` must stay larger than the longest record or this would read beyond it.
        out.write(entity, n);
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
}

void write_gerber(const fs::path& path, unsigned lines) {
    std::ofstream out(path, std::ios::binary);
    out << "G04 generated*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.60*%\n%ADD11R,1.50X0.80*%\n";
    char line[64];
    for (unsigned i = 0; i < lines; ++i) {
        int n;
        // This test must come before the one for tens, which also holds for every hundred. A
        // hundred lines make 1 aperture choice, 9 moves, 10 flashes and 80 strokes, and the choice
        // alternates: D10 at i = 0, D11 at i = 100.
        if (i % 100 == 0) {
            n = std::snprintf(line, sizeof line, "G54D%u*\n", 10 + i / 100 % 2);
        } else if (i % 10 == 0) {
            n = std::snprintf(line, sizeof line, "X%06uY%06uD02*\n", i % 900000, i / 3 % 900000);
        } else if (i % 10 == 5) {
            n = std::snprintf(line, sizeof line, "X%06uY%06uD03*\n", i % 900000, i / 7 % 900000);
        } else {
            // The remainder keeps each coordinate within the six digits of the 2.4 format: i =
            // 1234567 gives X334567Y246913D01.
            n = std::snprintf(line, sizeof line, "X%06uY%06uD01*\n", i % 900000, i / 5 % 900000);
        }
        out.write(line, n);
    }
    out << "M02*\n";
}

// Empty handlers keep drawing work out of the timing, leaving the interpreter and the calls it
// makes.
class NullSink : public GerberSink {
  public:
    void select_aperture(GerberInterpreter&, int) override {}
    void stroke(GerberInterpreter&) override {}
    void circle(GerberInterpreter&) override {}
    void move(GerberInterpreter&) override {}
    void flash(GerberInterpreter&, const ApertureEntry&) override {}
    void hole(GerberInterpreter&) override {}
};

struct Timing {
    // Both start far above a real time, so the first round's min replaces them.
    double count = 1e300;   // best seconds of the line count
    double reader = 1e300;  // best seconds of the reader
};

// The best of a few rounds, the line count and the reader taking turns so that both see the same
// load of a shared machine; the files are in the page cache after the first round.
Timing best_of(int rounds, const std::function<void()>& count,
               const std::function<void()>& reader) {
    Timing best;
    auto seconds = [](const std::function<void()>& work) {
        // The steady clock is not moved by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < rounds; ++i) {
        best.count = std::min(best.count, seconds(count));
        best.reader = std::min(best.reader, seconds(reader));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uintmax_t dxf_mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300;
    const unsigned gerber_lines = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1'000'000;
    // The process id in the name keeps runs at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("bench-readers-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path dxf_path = dir / "drawing.dxf";
    const fs::path gerber_path = dir / "board.gbr";
    write_dxf(dxf_path, dxf_mb * 1'000'000);
    write_gerber(gerber_path, gerber_lines);
    // The rates use the size on disk, since the generator overshoots the size asked for. A
    // megabyte is 10^6 bytes here as in the argument.
    const double dxf_size = static_cast<double>(fs::file_size(dxf_path)) / 1e6;
    const double gerber_size = static_cast<double>(fs::file_size(gerber_path)) / 1e6;

    std::uintmax_t sink_lines = 0;
    double checksum = 0;
    std::uintmax_t entities = 0;
    const Timing dxf = best_of(
        3, [&] { sink_lines += count_lines(dxf_path); },
        [&] {
            // Reset each round, so the printed count is that of one pass, while `checksum` adds up
            // over all three.
            entities = 0;
            read_dxf_file(dxf_path, dxf_plotting_options(), [&](const DxfEntity& e) {
                checksum += e.x1 + e.y2 + e.radius + e.end_angle;
                ++entities;
            });
        });
    NullSink sink;
    // One interpreter serves all seven rounds. It keeps a pointer to `sink`, which is declared
    // first and so outlives it.
    GerberInterpreter gbr;
    gbr.sink = &sink;
    const Timing gerber = best_of(
        7, [&] { sink_lines += count_lines(gerber_path); },
        [&] {
            // These two are put back before each pass; other state that out_str changes carries
            // over to the next.
            gbr.gbr_mode = GbrMode::gerber_run;
            gbr.gbr_select_pending = false;
            read_file_lines(gerber_path, [&](std::string_view line) {
                // Parameter lines starting with % are read but not passed on. The empty test comes
                // first because front() needs at least one character.
                if (!line.empty() && line.front() != '%') {
                    gbr.out_str(line);
                }
            });
            checksum += gbr.gbr_x;
        });
    fs::remove_all(dir);

    std::cout << "dxf: " << dxf_size << " MB, " << entities << " entities, reader " << dxf.reader
              << " s, line count " << dxf.count << " s\n";
    std::cout << "gerber: " << gerber_size << " MB, " << gerber_lines << " lines, interpreter "
              << gerber.reader << " s, line count " << gerber.count << " s\n";
    // Printing the sums gives the timed work a visible result, so the compiler cannot drop it as
    // unused.
    std::cout << "(checksum " << checksum << ", " << sink_lines << " lines counted)\n";
    // The mb_s figures are rates, where higher is better; the vs_wc ones divide times, so 2 means
    // the reader took twice as long as the line count.
    std::cout << "dxf_mb_s=" << dxf_size / dxf.reader
              << " gerber_mb_s=" << gerber_size / gerber.reader
              << " dxf_wc_mb_s=" << dxf_size / dxf.count
              << " gerber_wc_mb_s=" << gerber_size / gerber.count
              << " dxf_vs_wc=" << dxf.reader / dxf.count
              << " gerber_vs_wc=" << gerber.reader / gerber.count << "\n";
    return 0;
}
