// mirtak-import on a large drawing and a large board layer as current programs write them,
// beside a plain line count of the same files, with the growth of the process's peak memory.
// Usage: bench_import [megabytes of each file, default 100]
#include <sys/resource.h>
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
    // The size is checked before each entity, so the file passes `bytes` by at most one entity and
    // the closing lines. A failed stream gives -1 from tellp, which the cast turns into the
    // largest value, and the loop ends.
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        // Rows of 2000 entities, half a unit apart both ways, with a small offset that varies the
        // fraction digits: i = 2001 gives x = 0.5 + 0.0006 = 0.5006 and y = 0.5 + 1.23456 =
        // 1.73456.
        const double x = (i % 2000) * 0.5 + 0.0001 * (i % 7);
        const double y = (i / 2000 % 2000) * 0.5 + 1.23456;
        // Adjacent literals join before the format is read, so the "%" and "X" make one %X that
        // prints i as the handle. The bulge belongs to the second vertex: 0.41421356 is
        // tan(90°/4), a quarter circle up to the third.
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

// Megabytes here are 1024 * 1024 bytes, for the file as for the memory, so the two can be divided
// by each other.
struct Figures {
    double size_mb = 0;
    double import_s = 0;
    double count_s = 0;
    double memory_mb = 0;
};

// The count runs first and brings the file into the page cache for the import. The peak is read
// after it, so that the count's own buffer is not charged to the import.
Figures measure(const fs::path& file, const fs::path& out_dir) {
    Figures f;
    f.size_mb = static_cast<double>(fs::file_size(file)) / (1 << 20);
    std::uintmax_t lines = 0;
    f.count_s = seconds([&] { lines += count_lines(file); });
    const double before = peak_mb();
    f.import_s = seconds([&] { import_files({file}, out_dir, {}); });
    // Only growth above the earlier peak shows: with 200 MB before and 350 MB after, the figure is
    // 150; an import that stays below 200 gives 0.
    f.memory_mb = peak_mb() - before;
    std::cout << file.filename().string() << ": " << f.size_mb << " MB, " << lines
              << " lines, import " << f.import_s << " s, line count " << f.count_s
              << " s, peak memory +" << f.memory_mb << " MB\n";
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number becomes 0, which leaves the files with only their opening and closing
    // lines.
    const std::uintmax_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const fs::path dir = fs::temp_directory_path() / ("bench-import-" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_dxf(dir / "drawing.dxf", mb << 20);
    write_gerber(dir / "layer.gbr", mb << 20);
    // The Gerber file first: the DXF library's working set then does not hide the Gerber's.
    const Figures gerber = measure(dir / "layer.gbr", dir / "out");
    const Figures dxf = measure(dir / "drawing.dxf", dir / "out");
    // The import's output folder lies inside this one and goes with it.
    fs::remove_all(dir);
    // The first two ratios are times, import over line count; the last two are megabytes of peak
    // growth per megabyte of input.
    std::cout << "dxf_vs_wc=" << dxf.import_s / dxf.count_s
              << " gerber_vs_wc=" << gerber.import_s / gerber.count_s
              << " dxf_memory_vs_file=" << dxf.memory_mb / dxf.size_mb
              << " gerber_memory_vs_file=" << gerber.memory_mb / gerber.size_mb << "\n";
    return 0;
}
