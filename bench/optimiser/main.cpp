// The path optimiser on generated drawings: the fast ordering beside the quadratic reference (up
// to 20 000 segments), whether both agree, and the pen-up travel before and after ordering.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "jobs/optimiser_order.h"
#include "jobs/optimiser_reference.h"

namespace {

using mirtak::Segment;

// Short strokes scattered over a 1000 x 1000 mm sheet, with the four fraction digits of a DXF
// value.
std::vector<Segment> generate(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    std::uniform_real_distribution<double> stroke(-10.0, 10.0);
    auto fixed4 = [](double v) { return std::nearbyint(v * 10000.0) / 10000.0; };
    std::vector<Segment> d;
    d.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = place(rng), y = place(rng);
        d.push_back({fixed4(x), fixed4(y), fixed4(x + stroke(rng)), fixed4(y + stroke(rng))});
    }
    return d;
}

// Travel with the pen up: from the origin to the first start, then from each end to the next start.
double pen_up_travel(const std::vector<Segment>& d) {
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

}  // namespace

int main() {
    const std::size_t sizes[] = {1000, 5000, 20000, 100000};
    const std::size_t reference_limit = 20000;
    std::string figures;
    auto add = [&figures](const std::string& name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        figures += (figures.empty() ? "" : " ") + name + "=" + text;
    };
    bool all_match = true;
    for (const std::size_t n : sizes) {
        const std::vector<Segment> input = generate(n, static_cast<unsigned>(n));
        std::vector<Segment> fast = input;
        const double fast_ms = milliseconds([&] { mirtak::order_segments(fast); });
        const std::string tag = "_" + std::to_string(n);
        std::printf("segments=%zu fast_ms=%.2f", n, fast_ms);
        add("fast_ms" + tag, fast_ms);
        if (n <= reference_limit) {
            std::vector<Segment> reference = input;
            const double reference_ms =
                milliseconds([&] { mirtak::order_segments_reference(reference); });
            const bool match = reference == fast;
            all_match = all_match && match;
            std::printf(" reference_ms=%.2f speedup=%.1f match=%d", reference_ms,
                        reference_ms / fast_ms, match ? 1 : 0);
            add("reference_ms" + tag, reference_ms);
            add("speedup" + tag, reference_ms / fast_ms);
        }
        const double before = pen_up_travel(input), after = pen_up_travel(fast);
        std::printf(" travel_before_mm=%.0f travel_after_mm=%.0f\n", before, after);
        add("travel_before_mm" + tag, before);
        add("travel_after_mm" + tag, after);
    }
    figures += all_match ? " match=1" : " match=0";
    std::printf("%s\n", figures.c_str());
    return all_match ? 0 : 1;
}
