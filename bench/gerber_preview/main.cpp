// The Gerber tab's preview ("Просмотр": both passes, at the preview window's size) of a large
// generated board, beside reading the same file's lines, the floor under each of its passes, and
// beside one pass of the lines through the interpreter that draws nothing, what the preview costs
// before it draws.
// Usage: bench_gerber_preview [megabytes, default 100] [--keep FILE]
//   --keep FILE: also write the generated board to FILE (to look at its preview elsewhere).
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
#include <memory>
#include <string>
#include <string_view>

#include "app/aperture_loading.h"
#include "app/app.h"
#include "app/job_previews.h"
#include "core/headless_host.h"
#include "job_readers/gerber_interpreter.h"
#include "job_readers/line_reader.h"
#include "port/channel_factory.h"

namespace fs = std::filesystem;
using namespace mirtak;

namespace {

// A board as the old CAD programs wrote it for this machine: hundredths of a millimetre, rows of
// short tracks of a thin aperture, each net ending on two pads flashed with a thick one, and here
// and there a ring drawn as a circle; the board is 160 x 100 mm, so most tracks are a pixel or
// two long in the fitted picture.
void write_gerber(const fs::path& path, std::uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "G04 generated*\n%FSLAX32Y32*%\n%MOMM*%\n%ADD10C,0.30*%\n%ADD11C,1.60*%\n";
    char net[256];
    for (unsigned i = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++i) {
        const unsigned x = 500 + i * 37 % 15000;
        const unsigned y = 500 + i / 400 * 13 % 9000;
        const unsigned dx = 40 + i % 7 * 30;
        const unsigned dy = i % 5 * 25;
        int n = std::snprintf(net, sizeof net,
                              "G54D10*\nX%uY%uD02*\nX%uY%uD01*\nX%uY%uD01*\nX%uY%uD01*\n"
                              "G54D11*\nX%uY%uD03*\nX%uY%uD03*\n",
                              x, y, x + dx, y, x + dx, y + dy, x + 2 * dx, y + dy, x, y, x + 2 * dx,
                              y + dy);
        if (i % 16 == 0) {
            n += std::snprintf(net + n, sizeof net - static_cast<std::size_t>(n),
                               "G03X%uY%uI%uD01*\n", x + 60, y, 30 + i % 3 * 10);
        }
        out.write(net, n);
    }
    out << "M02*\n";
}

class NullSink : public GerberSink {
  public:
    void select_aperture(GerberInterpreter&, int) override {}
    void stroke(GerberInterpreter&) override {}
    void circle(GerberInterpreter&) override {}
    void move(GerberInterpreter&) override {}
    void flash(GerberInterpreter&, const ApertureEntry&) override {}
    void hole(GerberInterpreter&) override {}
};

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::uintmax_t megabytes = 100;
    const char* keep = nullptr;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--keep") == 0 && k + 1 < argc) {
            keep = argv[++k];
        } else {
            megabytes = std::strtoull(argv[k], nullptr, 10);
        }
    }
    const fs::path dir =
        fs::temp_directory_path() / ("bench-gerber-preview-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path board = dir / "board.gbr";
    write_gerber(board, megabytes * 1'000'000);
    if (keep != nullptr) {
        fs::copy_file(board, keep, fs::copy_options::overwrite_existing);
    }
    const double size = static_cast<double>(fs::file_size(board)) / 1e6;

    Forms forms;
    HeadlessHost host;
    App app(forms, host, dir,
            [] { return std::make_unique<TLptPortConnection>(make_simulated_channel()); });
    app.machine.form.Edit15.set_text(board.string());
    // The apertures are read when the file is chosen, not by each preview.
    load_apertures(app);

    NullSink nothing;
    GerberInterpreter interpreter;
    interpreter.sink = &nothing;
    interpreter.gbr_mode = GbrMode::gerber_preview;
    interpreter.gbr_scale = 1;

    std::uintmax_t bytes = 0;
    double read = 1e300;
    double interpret = 1e300;
    double preview = 1e300;
    // The reading and the preview take turns so that both see the same load of a shared machine;
    // the file is in the page cache after the first round.
    for (int round = 0; round < 3; ++round) {
        read = std::min(read, seconds([&] {
                            read_file_lines(board,
                                            [&](std::string_view line) { bytes += line.size(); });
                        }));
        interpret = std::min(interpret, seconds([&] {
                                 read_file_lines(board, [&](std::string_view line) {
                                     if (line.substr(0, 4) != "%ADD") {
                                         interpreter.out_str(line);
                                     }
                                 });
                             }));
        preview = std::min(preview, seconds([&] { Button10Click(app); }));
    }
    fs::remove_all(dir);

    const QImage& picture = app.preview.picture();
    std::cout << "gerber preview: " << size << " MB, picture " << picture.width() << " x "
              << picture.height() << ", preview " << preview << " s, reading the lines " << read
              << " s, one pass of the interpreter " << interpret << " s\n";
    std::cout << "(" << bytes << " bytes read, scale " << app.gerber.gbr_scale << ", last point "
              << interpreter.gbr_x << ")\n";
    std::cout << "gerber_preview_s=" << preview << " read_s=" << read
              << " interpret_s=" << interpret << " ratio=" << preview / read
              << " ratio_to_interpret=" << preview / interpret << "\n";
    return 0;
}
