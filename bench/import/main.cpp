// mirtak-import on a large drawing and two large board layers as current programs write them
// (one of strokes and pads, one whose pours are cleared round its pads and tracks by clear
// objects), beside a plain line count of the same files, with the growth of the peak memory of a
// process of its own for each.
// Usage: bench_import [megabytes of each file, default 100]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "import/importer.h"

namespace fs = std::filesystem;
using namespace mirtak;

namespace {

// LWPOLYLINEs with bulges, unpadded group codes, the subclass and layer lines of R2018.
void write_dxf(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    char entity[512];
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        const double x = (i % 2000) * 0.5 + 0.0001 * (i % 7);
        const double y = (i / 2000 % 2000) * 0.5 + 1.23456;
        const int n = std::snprintf(
            entity, sizeof entity,
            "0\nLWPOLYLINE\n5\n%"
            "X\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n"
            "10\n%.6f\n20\n%.6f\n10\n%.6f\n20\n%.6f\n42\n0.41421356\n10\n%.6f\n20\n%.6f\n",
            i, x, y, x + 0.3, y, x + 0.3, y + 0.3);
        out.write(entity, n);
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

// X2 attributes, 4.6 coordinates on the program's page, bare D selections, arcs, flashes.
void write_gerber(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "%TF.GenerationSoftware,bench*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n"
           "%ADD10C,0.250000*%\n%ADD11C,1.600000*%\n%ADD12R,1.500000X1.000000*%\nG75*\n";
    char line[160];
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        const long x = 140000000 + static_cast<long>(i % 1000) * 20000;
        const long y = -106000000 + static_cast<long>(i / 1000 % 500) * 24000;
        int n = 0;
        switch (i % 4) {
            case 0:
                n = std::snprintf(line, sizeof line, "D10*\nG01*\nX%ldY%ldD02*\nX%ldY%ldD01*\n", x,
                                  y, x + 15000, y);
                break;
            case 1:
                n = std::snprintf(line, sizeof line, "G03X%ldY%ldI0J5000D01*\n", x + 20000,
                                  y + 5000);
                break;
            case 2:
                n = std::snprintf(line, sizeof line, "D11*\nX%ldY%ldD03*\n", x, y);
                break;
            default:
                n = std::snprintf(line, sizeof line, "D12*\nX%ldY%ldD03*\n", x, y);
                break;
        }
        out.write(line, n);
    }
    out << "M02*\n";
}

// Blocks of 10 × 10 cells of 10 mm, as a board program writes a poured plane: the block's pour as
// a region, then clear objects round each cell's four pads and across its track, then the pads,
// the track and a thermal relief on one pad, dark again.
void write_gerber_with_clearances(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "%TF.GenerationSoftware,bench*%\n%FSLAX46Y46*%\n%MOMM*%\n"
           "%AMTHERMAL*7,0,0,2.000000,1.400000,0.300000,45*%\n"
           "%ADD10C,0.250000*%\n%ADD11C,1.600000*%\n%ADD13C,2.000000*%\n%ADD14C,0.650000*%\n"
           "%ADD15THERMAL*%\nG01*\n";
    constexpr long kCell = 10000000;
    constexpr long kBlock = 10 * kCell;
    char line[160];
    const auto cells = [&](long bx, long by, const auto& each) {
        for (long j = 0; j < 10; ++j) {
            for (long i = 0; i < 10; ++i) {
                each(bx + i * kCell, by + j * kCell);
            }
        }
    };
    const auto pads = [&](long x, long y, const auto& each) {
        for (const long dx : {2000000L, 8000000L}) {
            for (const long dy : {2000000L, 8000000L}) {
                each(x + dx, y + dy);
            }
        }
    };
    for (long block = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++block) {
        const long bx = (block % 60) * kBlock;
        const long by = (block / 60) * kBlock;
        int n = std::snprintf(line, sizeof line,
                              "%%LPD*%%\nG36*\nX%ldY%ldD02*\nX%ldD01*\nY%ldD01*\nX%ldD01*\n"
                              "Y%ldD01*\nG37*\n%%LPC*%%\n",
                              bx, by, bx + kBlock - 300000, by + kBlock - 300000, bx, by);
        out.write(line, n);
        out << "D13*\n";
        cells(bx, by, [&](long x, long y) {
            pads(x, y, [&](long px, long py) {
                n = std::snprintf(line, sizeof line, "X%ldY%ldD03*\n", px, py);
                out.write(line, n);
            });
        });
        out << "D14*\n";
        cells(bx, by, [&](long x, long y) {
            n = std::snprintf(line, sizeof line, "X%ldY%ldD02*\nX%ldY%ldD01*\n", x + 2000000,
                              y + 5000000, x + 8000000, y + 5000000);
            out.write(line, n);
        });
        out << "%LPD*%\nD11*\n";
        cells(bx, by, [&](long x, long y) {
            pads(x, y, [&](long px, long py) {
                n = std::snprintf(line, sizeof line, "X%ldY%ldD03*\n", px, py);
                out.write(line, n);
            });
        });
        out << "D10*\n";
        cells(bx, by, [&](long x, long y) {
            n = std::snprintf(line, sizeof line, "X%ldY%ldD02*\nX%ldY%ldD01*\n", x + 2000000,
                              y + 5000000, x + 8000000, y + 5000000);
            out.write(line, n);
        });
        out << "D15*\n";
        cells(bx, by, [&](long x, long y) {
            n = std::snprintf(line, sizeof line, "X%ldY%ldD03*\n", x + 2000000, y + 2000000);
            out.write(line, n);
        });
    }
    out << "M02*\n";
}

std::uintmax_t count_lines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    std::uintmax_t lines = 0;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        for (std::streamsize k = 0; k < in.gcount(); ++k) {
            lines += buffer[static_cast<std::size_t>(k)] == '\n';
        }
    }
    return lines;
}

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

struct Figures {
    double size_mb = 0;
    double import_s = 0;
    double count_s = 0;
    double memory_mb = 0;
};

// In a child process of its own, so that no file's peak memory hides another's.
Figures measure(const fs::path& file, const fs::path& out_dir) {
    int figures[2];
    if (pipe(figures) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child == 0) {
        Figures f;
        f.size_mb = static_cast<double>(fs::file_size(file)) / (1 << 20);
        std::uintmax_t lines = 0;
        f.count_s = seconds([&] { lines += count_lines(file); });
        const double before = peak_mb();
        std::size_t notes = 0;
        f.import_s = seconds([&] {
            for (const auto& [kind, n] :
                 import_files({file}, out_dir, {}).files[0].dropped.kinds()) {
                notes += n;
            }
        });
        f.memory_mb = peak_mb() - before;
        std::cout << file.filename().string() << ": " << f.size_mb << " MB, " << lines
                  << " lines, import " << f.import_s << " s, line count " << f.count_s
                  << " s, peak memory +" << f.memory_mb << " MB, written "
                  << static_cast<double>(fs::file_size(out_dir / file.filename())) / (1 << 20)
                  << " MB, " << notes << " notes" << std::endl;
        const bool sent = write(figures[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        _exit(sent ? 0 : 1);
    }
    // The child's end closed here, so that a child that dies leaves the read with nothing.
    close(figures[1]);
    Figures f;
    const bool got = read(figures[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    int status = 0;
    waitpid(child, &status, 0);
    close(figures[0]);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << file << ": the import failed\n";
        std::exit(1);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uintmax_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const fs::path dir = fs::temp_directory_path() / ("bench-import-" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_dxf(dir / "drawing.dxf", mb << 20);
    write_gerber(dir / "layer.gbr", mb << 20);
    write_gerber_with_clearances(dir / "cleared.gbr", mb << 20);
    const Figures gerber = measure(dir / "layer.gbr", dir / "out");
    const Figures cleared = measure(dir / "cleared.gbr", dir / "out");
    const Figures dxf = measure(dir / "drawing.dxf", dir / "out");
    fs::remove_all(dir);
    std::cout << "dxf_vs_wc=" << dxf.import_s / dxf.count_s
              << " gerber_vs_wc=" << gerber.import_s / gerber.count_s
              << " cleared_vs_wc=" << cleared.import_s / cleared.count_s
              << " dxf_memory_vs_file=" << dxf.memory_mb / dxf.size_mb
              << " gerber_memory_vs_file=" << gerber.memory_mb / gerber.size_mb
              << " cleared_memory_vs_file=" << cleared.memory_mb / cleared.size_mb << "\n";
    return 0;
}
