// The path optimiser on generated drawings: the fast ordering beside the quadratic reference (up
// to 20 000 segments) on drawings of every kind that makes ties and coincident points common,
// whether both agree, the pen-up travel before and after ordering, the LINE scan on a text that
// never ends its entity, and a whole file rewritten. The ordering's time against a plain
// grid-bucket greedy's on the random, text and grid drawings of 100 000 segments, the worse
// (greedy_grid_time_ratio, each the best of three runs), and the travel after the 2-opt pass over
// the travel of the greedy order on the random and text drawings, the worse
// (two_opt_travel_ratio); the 2-opt pass's time on a million random strokes. With --memory, first
// the peak memory of the optimiser on drawings of about 100 MB (full entities in chains, bare
// scattered ones, and the densest: one-digit coordinates with LF line ends), against the file's
// size.
//
//   bench_optimiser [--memory]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform_error.h"
#include "jobs/optimiser.h"
#include "jobs/optimiser_order.h"
#include "jobs/optimiser_reference.h"
#include "jobs/optimiser_two_opt.h"
#include "optimiser/grid_bucket_greedy.h"

namespace {

namespace fs = std::filesystem;
using mirtak::Segment;
using Drawing = std::vector<Segment>;

double fixed4(double v) {
    return std::nearbyint(v * 10000.0) / 10000.0;
}

// Short strokes scattered over a 1000 x 1000 mm sheet, with the four fraction digits of a DXF
// value.
Drawing random_strokes(std::size_t count) {
    std::mt19937 rng(static_cast<unsigned>(count));
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    std::uniform_real_distribution<double> stroke(-10.0, 10.0);
    Drawing d;
    d.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = place(rng), y = place(rng);
        d.push_back({fixed4(x), fixed4(y), fixed4(x + stroke(rng)), fixed4(y + stroke(rng))});
    }
    return d;
}

// One LINE copied over and over.
Drawing duplicated(std::size_t count) {
    return Drawing(count, Segment{10, 20, 30, 40});
}

// Lines of no length, all at the origin.
Drawing zero_length_at_one_point(std::size_t count) {
    return Drawing(count, Segment{0, 0, 0, 0});
}

// Spokes of 100 mm from one centre, evenly round it.
Drawing radial(std::size_t count) {
    Drawing d;
    d.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(count);
        d.push_back({500, 500, fixed4(500 + 100 * std::cos(a)), fixed4(500 + 100 * std::sin(a))});
    }
    return d;
}

// Unit strokes between the nodes of a 100 x 100 mm grid: every node is shared by many segments,
// and most distances are tied with several others.
Drawing grid_aligned(std::size_t count) {
    std::mt19937 rng(static_cast<unsigned>(count) + 1);
    std::uniform_int_distribution<int> node(0, 99);
    std::uniform_int_distribution<int> direction(0, 3);
    const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    Drawing d;
    d.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int x = node(rng), y = node(rng), k = direction(rng);
        d.push_back({double(x), double(y), double(x + dx[k]), double(y + dy[k])});
    }
    return d;
}

// Text in a stroke font: lines of 80 characters at 3 mm, 5 mm apart, words of 2 to 8
// characters, each character a few of the eleven strokes between the six nodes of its 2 x 3 mm
// cell, in the order a drawing program writes a text: character after character, stroke after
// stroke.
Drawing text_strokes(std::size_t count) {
    static const int strokes[11][4] = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}, {0, 0, 0, 1},
                                       {0, 1, 0, 2}, {1, 0, 1, 1}, {1, 1, 1, 2}, {0, 0, 1, 1},
                                       {1, 0, 0, 1}, {0, 1, 1, 2}, {1, 1, 0, 2}};
    std::mt19937 rng(static_cast<unsigned>(count) + 2);
    std::uniform_int_distribution<int> word(2, 8);
    std::bernoulli_distribution used(0.35);
    Drawing d;
    d.reserve(count);
    int column = 0, line = 0;
    while (d.size() < count) {
        for (int letters = word(rng); letters > 0 && d.size() < count; --letters, ++column) {
            const double x = 3.0 * column, y = 5.0 * line;
            for (const auto& s : strokes) {
                if (used(rng) && d.size() < count) {
                    d.push_back({x + 2 * s[0], y + 1.5 * s[1], x + 2 * s[2], y + 1.5 * s[3]});
                }
            }
        }
        if (++column >= 80) {
            column = 0;
            ++line;
        }
    }
    return d;
}

// Travel with the pen up: from the origin to the first start, then from each end to the next start.
double pen_up_travel(const Drawing& d) {
    double total = 0, x = 0, y = 0;
    for (const Segment& s : d) {
        total += std::hypot(s.start_x - x, s.start_y - y);
        x = s.end_x;
        y = s.end_y;
    }
    return total;
}

template <typename F>
double milliseconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The best of three runs, each on a fresh copy of the drawing.
template <typename F>
double best_milliseconds(const Drawing& input, F&& order) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 3; ++run) {
        Drawing d = input;
        best = std::min(best, milliseconds([&] { order(d); }));
    }
    return best;
}

class Figures {
  public:
    void add(const std::string& name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        line_ += (line_.empty() ? "" : " ") + name + "=" + text;
    }
    const std::string& line() const { return line_; }

  private:
    std::string line_;
};

// A LINE entity as a drawing program writes it: handle, owner, subclass markers, layer, Z codes.
void append_entity(std::string& out, unsigned handle, const Segment& s) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "  0\r\nLINE\r\n  5\r\n%X\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nContour\r\n"
                  "100\r\nAcDbLine\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 30\r\n0.0\r\n 11\r\n%.4f\r\n"
                  " 21\r\n%.4f\r\n 31\r\n0.0\r\n",
                  handle, s.start_x, s.start_y, s.end_x, s.end_y);
    out += text;
}

// A LINE entity with nothing but its layer and coordinates.
void append_bare_entity(std::string& out, const Segment& s) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 11\r\n%.4f\r\n"
                  " 21\r\n%.4f\r\n",
                  s.start_x, s.start_y, s.end_x, s.end_y);
    out += text;
}

// The shortest LINE entity that still carries a segment, with LF line ends and one-digit
// coordinates on a 10 x 10 mm grid: the most segments a file can carry, at few points shared by
// many segments.
void append_dense_entity(std::string& out, std::mt19937& rng) {
    std::uniform_int_distribution<int> digit(0, 9);
    char text[64];
    std::snprintf(text, sizeof text, "LINE\n  8\n0\n 10\n%d\n 20\n%d\n 11\n%d\n 21\n%d\n  0\n",
                  digit(rng), digit(rng), digit(rng), digit(rng));
    out += text;
}

enum class Shape { full, bare, dense };

const char* shape_name(Shape shape) {
    switch (shape) {
        case Shape::full:
            return "full";
        case Shape::bare:
            return "bare";
        case Shape::dense:
            return "dense";
    }
    return "";
}

// A drawing written to `path` in pieces until it holds at least `bytes`, so that making it costs
// no memory to speak of: chains of strokes in full entities, strokes scattered over the sheet in
// bare entities (two distinct end points each), or dense entities. Returns the number of LINE
// entities.
std::size_t write_drawing(const fs::path& path, std::size_t bytes, Shape shape) {
    std::ofstream file(path, std::ios::binary);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    std::uniform_real_distribution<double> stroke(-5.0, 5.0);
    std::uniform_int_distribution<int> chain(0, 20);
    std::string piece = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    std::size_t written = 0, count = 0;
    double x = 0, y = 0;
    while (written + piece.size() < bytes) {
        if (shape == Shape::dense) {
            append_dense_entity(piece, rng);
        } else {
            if (shape == Shape::bare || chain(rng) == 0) {
                x = fixed4(place(rng));
                y = fixed4(place(rng));
            }
            const Segment s{x, y, fixed4(x + stroke(rng)), fixed4(y + stroke(rng))};
            if (shape == Shape::full) {
                append_entity(piece, static_cast<unsigned>(0x100 + count), s);
            } else {
                append_bare_entity(piece, s);
            }
            x = s.end_x;
            y = s.end_y;
        }
        ++count;
        if (piece.size() > (1 << 20)) {
            file << piece;
            written += piece.size();
            piece.clear();
        }
    }
    file << piece << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return count;
}

// The optimiser run in a child process of its own, so that its peak resident memory is its own
// whatever ran before; the child starts as small as this process is when it forks.
void measure_memory(const fs::path& folder, Shape shape, Figures& figures) {
    const std::string name = shape_name(shape);
    const fs::path input = folder / "large.dxf", output = folder / "large+.dxf";
    const std::size_t entities = write_drawing(input, std::size_t{100} << 20, shape);
    const double file_mb = static_cast<double>(fs::file_size(input)) / (1 << 20);
    rusage usage{};
    int status = 0;
    const double ms = milliseconds([&] {
        const pid_t child = ::fork();
        if (child == 0) {
            mirtak::optimise_dxf_file(input, output);
            std::_Exit(0);
        }
        ::wait4(child, &status, 0, &usage);
    });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the optimiser failed on the " + name + " drawing");
    }
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    std::printf("memory %s: file_mb=%.1f entities=%zu ms=%.0f peak_mb=%.1f ratio=%.2f\n",
                name.c_str(), file_mb, entities, ms, peak_mb, peak_mb / file_mb);
    figures.add("memory_file_mb_" + name, file_mb);
    figures.add("memory_ms_" + name, ms);
    figures.add("memory_peak_mb_" + name, peak_mb);
    figures.add("memory_ratio_" + name, peak_mb / file_mb);
    fs::remove(input);
    fs::remove(output);
}

// Every "LINE" line of this text starts an entity that no "  0" ends.
void measure_scan(const fs::path& folder, Figures& figures) {
    const fs::path input = folder / "unended.dxf", output = folder / "unended+.dxf";
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "LINE\r\n";
    }
    std::ofstream(input, std::ios::binary) << text;
    const double ms = milliseconds([&] {
        try {
            mirtak::optimise_dxf_file(input, output);
        } catch (const mirtak::ConversionError&) {
            // The entity has no coordinates: the expected end of this run.
        }
    });
    std::printf("scan: unended_lines=100000 ms=%.2f\n", ms);
    figures.add("scan_unended_ms", ms);
    fs::remove(input);
}

// The ordering against the grid-bucket greedy, and the 2-opt pass after it.
void measure_against_grid(Figures& figures) {
    struct Kind {
        const char* name;
        Drawing (*generate)(std::size_t);
        bool two_opt_goal;
    };
    const Kind kinds[] = {{"random", random_strokes, true},
                          {"text", text_strokes, true},
                          {"grid", grid_aligned, false}};
    const std::size_t n = 100000;
    double worst_time = 0, worst_travel = 0;
    for (const Kind& kind : kinds) {
        const Drawing input = kind.generate(n);
        const double greedy_ms =
            best_milliseconds(input, [](Drawing& d) { mirtak::order_segments(d); });
        const double grid_ms =
            best_milliseconds(input, [](Drawing& d) { d = grid_bucket_greedy(d); });
        Drawing greedy = input;
        mirtak::order_segments(greedy);
        Drawing improved = greedy;
        const double two_opt_ms = milliseconds([&] { mirtak::improve_by_two_opt(improved); });
        const double greedy_mm = pen_up_travel(greedy), improved_mm = pen_up_travel(improved);
        const double grid_mm = pen_up_travel(grid_bucket_greedy(input));
        const double time_ratio = greedy_ms / grid_ms, travel_ratio = improved_mm / greedy_mm;
        std::printf(
            "%s segments=%zu greedy_ms=%.2f grid_greedy_ms=%.2f time_ratio=%.2f "
            "greedy_mm=%.0f grid_greedy_mm=%.0f two_opt_ms=%.2f two_opt_mm=%.0f "
            "travel_ratio=%.3f\n",
            kind.name, n, greedy_ms, grid_ms, time_ratio, greedy_mm, grid_mm, two_opt_ms,
            improved_mm, travel_ratio);
        const std::string tag = std::string("_") + kind.name;
        figures.add("grid_greedy_ms" + tag, grid_ms);
        figures.add("greedy_grid_time_ratio" + tag, time_ratio);
        figures.add("two_opt_ms" + tag, two_opt_ms);
        figures.add("two_opt_travel_ratio" + tag, travel_ratio);
        worst_time = std::max(worst_time, time_ratio);
        if (kind.two_opt_goal) {
            worst_travel = std::max(worst_travel, travel_ratio);
        }
    }
    figures.add("greedy_grid_time_ratio", worst_time);
    figures.add("two_opt_travel_ratio", worst_travel);
    Drawing million = random_strokes(1000000);
    mirtak::order_segments(million);
    const double greedy_mm = pen_up_travel(million);
    const double ms = milliseconds([&] { mirtak::improve_by_two_opt(million); });
    std::printf("two_opt random segments=1000000 ms=%.0f travel_ratio=%.3f\n", ms,
                pen_up_travel(million) / greedy_mm);
    figures.add("two_opt_ms_random_1000000", ms);
}

// A whole file of 100 000 entities read, ordered and written.
void measure_file(const fs::path& folder, Figures& figures) {
    const fs::path input = folder / "drawing.dxf", output = folder / "drawing+.dxf";
    std::string text;
    unsigned handle = 0x100;
    for (const Segment& s : random_strokes(100000)) {
        append_entity(text, handle++, s);
    }
    text += "  0\r\nEOF\r\n";
    std::ofstream(input, std::ios::binary) << text;
    const double ms = milliseconds([&] { mirtak::optimise_dxf_file(input, output); });
    std::printf("file: entities=100000 ms=%.2f\n", ms);
    figures.add("file_ms_100000", ms);
    fs::remove(input);
    fs::remove(output);
}

}  // namespace

int main(int argc, char** argv) {
    const bool memory = argc > 1 && std::string_view(argv[1]) == "--memory";
    std::string pattern = (fs::temp_directory_path() / "bench-optimiser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = pattern;
    Figures figures;
    if (memory) {
        for (const Shape shape : {Shape::full, Shape::bare, Shape::dense}) {
            measure_memory(folder, shape, figures);
        }
    }

    struct Kind {
        const char* name;
        Drawing (*generate)(std::size_t);
    };
    const Kind kinds[] = {{"random", random_strokes},
                          {"duplicated", duplicated},
                          {"zero_length", zero_length_at_one_point},
                          {"radial", radial},
                          {"grid", grid_aligned},
                          {"text", text_strokes}};
    const std::size_t sizes[] = {1000, 20000, 100000};
    const std::size_t reference_limit = 20000;
    bool all_match = true;
    double slowest_100000 = 0;
    for (const Kind& kind : kinds) {
        for (const std::size_t n : sizes) {
            const Drawing input = kind.generate(n);
            Drawing fast = input;
            const double fast_ms = milliseconds([&] { mirtak::order_segments(fast); });
            const std::string tag = std::string("_") + kind.name + "_" + std::to_string(n);
            std::printf("%s segments=%zu fast_ms=%.2f", kind.name, n, fast_ms);
            figures.add("fast_ms" + tag, fast_ms);
            if (n == 100000) {
                slowest_100000 = std::max(slowest_100000, fast_ms);
            }
            if (n <= reference_limit) {
                Drawing reference = input;
                const double reference_ms =
                    milliseconds([&] { mirtak::order_segments_reference(reference); });
                const bool match = reference == fast;
                all_match = all_match && match;
                std::printf(" reference_ms=%.2f match=%d", reference_ms, match ? 1 : 0);
                figures.add("reference_ms" + tag, reference_ms);
            }
            const double before = pen_up_travel(input), after = pen_up_travel(fast);
            std::printf(" travel_before_mm=%.0f travel_after_mm=%.0f\n", before, after);
            if (kind.generate == random_strokes) {
                figures.add("travel_before_mm" + tag, before);
                figures.add("travel_after_mm" + tag, after);
            }
        }
    }
    figures.add("fast_ms_slowest_100000", slowest_100000);
    measure_against_grid(figures);
    measure_scan(folder, figures);
    measure_file(folder, figures);
    fs::remove_all(folder);
    figures.add("match", all_match ? 1 : 0);
    std::printf("%s\n", figures.line().c_str());
    return all_match ? 0 : 1;
}
