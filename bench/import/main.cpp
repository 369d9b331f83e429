// mirtak-import on a large drawing and two large board layers as current programs write them
// (one of strokes and pads, one whose pours are cleared round its pads and tracks by clear
// objects), the drawing beside the DXF library's own parse of it with empty callbacks (the floor
// its import stands on), the layer of strokes and pads beside libgerbv's parse of it where that
// library is installed (a peer), each beside a plain line count of the same file, with the growth
// of the peak memory of a process of its own for each. Each time is the best of a few runs.
// Usage: bench_import [megabytes of each file, default 100] [--runs N, default 3]
//                     [--keep FOLDER: the files written there and left, for a profiler]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "import/dxflib_parse.h"
#include "import/gerbv_parse.h"
#include "import/importer.h"

namespace fs = std::filesystem;
using namespace mirtak;

namespace {

// One entity of the drawing, as R2018 writes it: handle, owner, subclass and layer lines, padded
// group codes, coordinates to the digits a CAD program keeps.
class EntityText {
  public:
    EntityText(const char* kind, unsigned handle, const char* subclass) {
        add("  0\n%s\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\nOUTLINE\n100\n%s\n", kind, handle,
            subclass);
    }
    // As CAD programs write a real: its shortest digits, and a point in every one ("0.0").
    void number(int code, double v) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.15g", v);
        add(std::strpbrk(digits, ".e") != nullptr ? "%3d\n%s\n" : "%3d\n%s.0\n", code, digits);
    }
    void integer(int code, long v) { add("%3d\n%ld\n", code, v); }
    void text(int code, const char* v) { add("%3d\n%s\n", code, v); }
    void point(int code, double x, double y, double z) {
        number(code, x);
        number(code + 10, y);
        number(code + 20, z);
    }
    const std::string& str() const { return text_; }

  private:
    template <typename... A>
    void add(const char* format, A... a) {
        char line[256];
        const int n = std::snprintf(line, sizeof line, format, a...);
        text_.append(line, static_cast<std::size_t>(n));
    }

    std::string text_;
};

// A drawing in millimetres as a current CAD program writes it: closed and open outlines of
// LWPOLYLINEs with bulges, lines, arcs, circles, splines by their control points and through fit
// points (with end tangents and without), and a block placed turned and scaled, in that mix, ten
// entities a round.
void write_dxf(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$INSUNITS\n 70\n4\n"
           "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n20\n330\n1F\n100\n"
           "AcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nPART\n 70\n0\n 10\n0.0\n 20\n0.0\n"
           " 30\n0.0\n  3\nPART\n  1\n\n"
           "  0\nLINE\n  5\n21\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n"
           " 20\n0.0\n 30\n0.0\n 11\n4.0\n 21\n0.0\n 31\n0.0\n"
           "  0\nARC\n  5\n22\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n4.0\n"
           " 20\n1.0\n 30\n0.0\n 40\n1.0\n100\nAcDbArc\n 50\n-90.0\n 51\n90.0\n"
           "  0\nLWPOLYLINE\n  5\n23\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n"
           " 90\n3\n 70\n1\n 43\n0.0\n 10\n0.0\n 20\n1.0\n 10\n1.5\n 20\n1.0\n 42\n0.5\n"
           " 10\n1.5\n 20\n2.0\n"
           "  0\nENDBLK\n  5\n24\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
           "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        const unsigned handle = 0x100 + i;
        const double x = (i % 1000) * 1.25 + 0.000123456789 * (i % 97);
        const double y = (i / 1000 % 1000) * 1.5 + 1.23456789012345;
        const double s = 0.3 + 0.01 * (i % 17);  // a few tenths of a millimetre to a millimetre
        switch (i % 10) {
            case 0:
            case 1:
            case 2: {
                EntityText e("LWPOLYLINE", handle, "AcDbPolyline");
                const int n = 4 + static_cast<int>(i % 3);
                e.integer(90, n);
                e.integer(70, i % 2 == 0 ? 1 : 0);
                e.number(43, 0);
                for (int k = 0; k < n; ++k) {
                    e.number(10, x + s * (k % 2 == 0 ? k : k + 0.5));
                    e.number(20, y + s * (k / 2) * 0.75);
                    if (k % 2 == 1) {
                        e.number(42, k % 4 == 1 ? 0.41421356237309 : -0.2679491924311);
                    }
                }
                out << e.str();
                break;
            }
            case 3:
            case 4: {
                EntityText e("LINE", handle, "AcDbLine");
                e.point(10, x, y, 0);
                e.point(11, x + 3 * s, y - 1.5 * s, 0);
                out << e.str();
                break;
            }
            case 5: {
                EntityText e("ARC", handle, "AcDbCircle");
                e.point(10, x, y, 0);
                e.number(40, 2 * s);
                e.text(100, "AcDbArc");
                e.number(50, 10.0 * (i % 36));
                e.number(51, 10.0 * (i % 36) + 135.5);
                out << e.str();
                break;
            }
            case 6: {
                EntityText e("CIRCLE", handle, "AcDbCircle");
                e.point(10, x, y, 0);
                e.number(40, s);
                out << e.str();
                break;
            }
            case 7: {
                EntityText e("SPLINE", handle, "AcDbSpline");
                e.point(210, 0, 0, 1);
                e.integer(70, 8);
                e.integer(71, 3);
                e.integer(72, 10);
                e.integer(73, 6);
                e.integer(74, 0);
                e.text(42, "0.0000000001");
                e.text(43, "0.0000000001");
                for (const double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0}) {
                    e.number(40, k);
                }
                for (int k = 0; k < 6; ++k) {
                    e.point(10, x + s * k, y + s * ((k * 7) % 5) * 0.6, 0);
                }
                out << e.str();
                break;
            }
            case 8: {
                EntityText e("SPLINE", handle, "AcDbSpline");
                e.point(210, 0, 0, 1);
                e.integer(70, 1032);
                e.integer(71, 3);
                e.integer(72, 0);
                e.integer(73, 0);
                e.integer(74, 5);
                e.text(44, "0.0000000001");
                if (i % 20 == 8) {
                    e.point(12, 0.6, 0.8, 0);
                    e.point(13, 1, 0, 0);
                }
                for (int k = 0; k < 5; ++k) {
                    e.point(11, x + s * k * 1.2, y + s * ((k * 3) % 4) * 0.5, 0);
                }
                out << e.str();
                break;
            }
            default: {
                EntityText e("INSERT", handle, "AcDbBlockReference");
                e.text(2, "PART");
                e.point(10, x, y, 0);
                e.number(41, 0.5 + s);
                e.number(42, 0.5 + s);
                e.number(43, 1);
                e.number(50, 15.0 * (i % 24));
                out << e.str();
                break;
            }
        }
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
}

// X2 attributes, 4.6 coordinates on the program's page, bare D selections, arcs, flashes.
void write_gerber(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "%TF.GenerationSoftware,bench*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n"
           "%ADD10C,0.250000*%\n%ADD11C,1.600000*%\n%ADD12R,1.500000X1.000000*%\nG75*\n";
    char line[160];
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        // With six decimals in millimetres, i = 1001 gives x = 140020000, or 140.02 mm, and y =
        // -105976000, or -105.976 mm.
        const long x = 140000000 + static_cast<long>(i % 1000) * 20000;
        const long y = -106000000 + static_cast<long>(i / 1000 % 500) * 24000;
        int n = 0;
        switch (i % 4) {
            case 0:
                // G03 stays in force until another mode replaces it, so G01 is written again here,
                // after the arc of the previous group of four.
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
    // The last, shorter block sets the fail state but still leaves its size in gcount, so the
    // second test lets it be counted. The next read then gets nothing and ends the loop.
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

// Linux gives ru_maxrss in kilobytes. It is a high-water mark of the whole process and never
// falls.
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
    double dxflib_s = 0;  // the drawing's parse by the DXF library alone
    double gerbv_s = 0;   // the layer's parse by libgerbv alone
    double gerbv_memory_mb = 0;
};

// What a file is measured against besides its line count.
enum class Peer { none, dxflib, gerbv };

// In a child process of its own, so that no file's peak memory hides another's: the first import
// for the memory, then the best of `runs` of each, the peer's parse in turn with the import (its
// memory after the import's, from its first parse).
Figures measure(const fs::path& file, const fs::path& out_dir, int runs, Peer peer) {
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
        f.count_s = seconds([&] { lines = count_lines(file); });
        const double before = peak_mb();
        std::size_t notes = 0;
        f.import_s = seconds([&] {
            for (const auto& [kind, n] :
                 import_files({file}, out_dir, {}).files[0].dropped.kinds()) {
                notes += n;
            }
        });
        f.memory_mb = peak_mb() - before;
        const double before_peer = peak_mb();
        if (peer == Peer::dxflib) {
            f.dxflib_s = seconds([&] { dxflib_parse(file); });
        } else if (peer == Peer::gerbv) {
            bool read = false;
            f.gerbv_s = seconds([&] { read = gerbv_parse(file); });
            if (!read) {
                std::cerr << file << ": libgerbv could not read it\n";
                _exit(1);
            }
            f.gerbv_memory_mb = peak_mb() - before_peer;
        }
        for (int k = 1; k < runs; ++k) {
            f.import_s = std::min(f.import_s, seconds([&] { import_files({file}, out_dir, {}); }));
            if (peer == Peer::dxflib) {
                f.dxflib_s = std::min(f.dxflib_s, seconds([&] { dxflib_parse(file); }));
            } else if (peer == Peer::gerbv) {
                f.gerbv_s = std::min(f.gerbv_s, seconds([&] { gerbv_parse(file); }));
            }
            f.count_s = std::min(f.count_s, seconds([&] { count_lines(file); }));
        }
        std::cout << file.filename().string() << ": " << f.size_mb << " MB, " << lines
                  << " lines, import " << f.import_s << " s, line count " << f.count_s << " s";
        if (peer == Peer::dxflib) {
            std::cout << ", the DXF library's parse alone " << f.dxflib_s << " s";
        } else if (peer == Peer::gerbv) {
            std::cout << ", libgerbv's parse alone " << f.gerbv_s << " s (peak memory +"
                      << f.gerbv_memory_mb << " MB)";
        }
        std::cout << ", peak memory +" << f.memory_mb << " MB, written "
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
    std::uintmax_t mb = 100;
    int runs = 3;
    fs::path kept;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--runs" && k + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++k]));
        } else if (arg == "--keep" && k + 1 < argc) {
            kept = argv[++k];
        } else {
            mb = std::strtoull(argv[k], nullptr, 10);
        }
    }
    const fs::path dir =
        kept.empty() ? fs::temp_directory_path() / ("bench-import-" + std::to_string(getpid()))
                     : kept;
    fs::create_directories(dir);
    write_dxf(dir / "drawing.dxf", mb << 20);
    write_gerber(dir / "layer.gbr", mb << 20);
    write_gerber_with_clearances(dir / "cleared.gbr", mb << 20);
    const Figures gerber =
        measure(dir / "layer.gbr", dir / "out", runs, gerbv_available() ? Peer::gerbv : Peer::none);
    const Figures cleared = measure(dir / "cleared.gbr", dir / "out", runs, Peer::none);
    const Figures dxf = measure(dir / "drawing.dxf", dir / "out", runs, Peer::dxflib);
    if (kept.empty()) {
        fs::remove_all(dir);
    }
    if (!gerbv_available()) {
        std::cout << "built without libgerbv: no gerber_vs_gerbv\n";
    }
    std::cout << "dxf_vs_dxflib=" << dxf.import_s / dxf.dxflib_s;
    if (gerbv_available()) {
        std::cout << " gerber_vs_gerbv=" << gerber.import_s / gerber.gerbv_s
                  << " gerber_memory_vs_gerbv=" << gerber.memory_mb / gerber.gerbv_memory_mb;
    }
    std::cout << " dxf_vs_wc=" << dxf.import_s / dxf.count_s
              << " gerber_vs_wc=" << gerber.import_s / gerber.count_s
              << " cleared_vs_wc=" << cleared.import_s / cleared.count_s
              << " dxf_memory_vs_file=" << dxf.memory_mb / dxf.size_mb
              << " gerber_memory_vs_file=" << gerber.memory_mb / gerber.size_mb
              << " cleared_memory_vs_file=" << cleared.memory_mb / cleared.size_mb << "\n";
    return 0;
}
