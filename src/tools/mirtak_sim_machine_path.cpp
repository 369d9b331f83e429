/*
 * Builds the SVG text of the machine's path from its recorded stretches and the measured extent.
 * The size of the drawing is settled first, since one scale factor derived from it sets the
 * margins, the font and the line widths. The legend is composed before the header, because its
 * length can widen the page. Grid, table and path then go into a group with Y flipped, and the
 * legend follows outside that group in the page's own coordinates, where Y goes down.
 */
#include "tools/mirtak_sim_machine_path.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/utf8.h"

namespace mirtak {

namespace {

constexpr double kGridMm = 10;

std::string n(double value) {
    return format_point_fixed(value, 3);
}

// A caption's width in mm, near enough for placing the next one: Cyrillic letters count once.
double caption_width(const std::string& text, double font) {
    // UTF-8 spreads a Cyrillic letter over two bytes, so only bytes that start a character are
    // counted: "Стол" is 8 bytes but 4 letters, 9.6 mm wide at font 4.
    const auto letters =
        std::count_if(text.begin(), text.end(), [](char c) { return !is_utf8_continuation(c); });
    return 0.6 * font * static_cast<double>(letters);
}

// A stretch in its motor units; its line as wide as `width_mm` once scaled to mm.
std::string stretch_element(const PathStretch& s, double width_mm) {
    // The transform scales the stroke along with the points, so the width is divided by the mean
    // scale of the two axes: at 0.01 mm per unit, 0.5 mm becomes 50 units. The absolute value
    // keeps the root real when one axis has a negative scale.
    const double width = width_mm / std::sqrt(std::fabs(s.mm_per_unit_x * s.mm_per_unit_y));
    return std::string("<path class=\"") + (s.work ? "work" : "travel") + "\" stroke-width=\"" +
           format_point_exact(width) + "\" transform=\"translate(" +
           format_point_exact(s.offset_x) + " " + format_point_exact(s.offset_y) + ") scale(" +
           format_point_exact(s.mm_per_unit_x) + " " + format_point_exact(s.mm_per_unit_y) +
           ")\" d=\"M" + std::to_string(s.start_x) + " " + std::to_string(s.start_y) + s.runs +
           "\"/>\n";
}

}  // namespace

std::string machine_path_svg(const std::vector<PathStretch>& path, const MeasuredMotion& m,
                             double table_x, double table_y) {
    // The extent takes in the origin, the table and the motion together, so a path that leaves the
    // table on either side still lies within the picture.
    const double min_x = std::min(0.0, m.low[AXIS_X]);
    const double max_x = std::max(table_x, m.high[AXIS_X]);
    const double min_y = std::min(0.0, m.low[AXIS_Y]);
    const double max_y = std::max(table_y, m.high[AXIS_Y]);
    // Margins and captions grow with the picture, so they read alike on a small table and a large.
    const double k = std::max(1.0, std::max(max_x - min_x, max_y - min_y) / 150);
    const double margin = 10 * k;
    const double font = 4 * k;
    const double sample = 8 * k;
    const double gap = 4 * k;

    // The legend's row under the table: a sample and a caption for each kind of line, then the
    // scale bar.
    struct Item {
        const char* caption;
        const char* cls;
    };
    const Item items[] = {{"Рабочий ход", "work"}, {"Холостой ход", "travel"}, {"Стол", "table"}};
    // The lowest drawn point, `min_y`, lands at -min_y on the page. The baseline lies a margin and
    // one font height below it, and `height` leaves one more font height under the baseline.
    const double legend_y = -min_y + margin + font;
    std::string legend;
    double x = min_x;
    for (const Item& item : items) {
        legend += "<line class=\"" + std::string(item.cls) + "\" x1=\"" + n(x) + "\" y1=\"" +
                  n(legend_y - font / 3) + "\" x2=\"" + n(x + sample) + "\" y2=\"" +
                  n(legend_y - font / 3) + "\"/>\n";
        legend += "<text x=\"" + n(x + sample + font / 2) + "\" y=\"" + n(legend_y) + "\">" +
                  item.caption + "</text>\n";
        x += sample + font / 2 + caption_width(item.caption, font) + gap;
    }
    const double bar_y = legend_y - font / 3;
    // The bar keeps its 10 mm at every picture size, unlike the samples, as it shows the true
    // scale; its end ticks do grow with the font.
    legend += "<path class=\"bar\" d=\"M" + n(x) + " " + n(bar_y - font / 3) + "V" +
              n(bar_y + font / 3) + "M" + n(x) + " " + n(bar_y) + "H" + n(x + kGridMm) + "M" +
              n(x + kGridMm) + " " + n(bar_y - font / 3) + "V" + n(bar_y + font / 3) + "\"/>\n";
    legend +=
        "<text x=\"" + n(x + kGridMm + font / 2) + "\" y=\"" + n(legend_y) + "\">10 мм</text>\n";
    const double legend_end = x + kGridMm + font / 2 + caption_width("10 мм", font);

    const double left = min_x - margin;
    // At factor 1 the legend runs about 131 mm from `min_x`, so beside a 100 mm table it is the
    // legend that sets the width.
    const double width = std::max(max_x, legend_end) - min_x + 2 * margin;
    const double top = -max_y - margin;
    const double height = max_y - min_y + 2 * margin + 2 * font;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Page size and viewBox carry the same numbers, which makes one user unit one millimetre.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(width) + "mm\" height=\"" +
           n(height) + "mm\" viewBox=\"" + n(left) + " " + n(top) + " " + n(width) + " " +
           n(height) + "\">\n";
    out += "<title>Путь станка</title>\n";
    // A style rule overrides a stroke-width attribute, so the shared .work and .travel rules set
    // only the colour. A width there would undo the one each stretch computes for its own scale;
    // the legend's samples get theirs from the line rules.
    out +=
        "<style>\n"
        "path.work, path.travel { fill: none; stroke-linejoin: round; stroke-linecap: round }\n"
        ".work { stroke: #d02020 } .travel { stroke: #909090 }\n"
        ".table { fill: none; stroke: #3050c0; stroke-width: " +
        n(0.4 * k) +
        " }\n"
        ".grid { fill: none; stroke: #d8d8d8; stroke-width: " +
        n(0.15 * k) +
        " }\n"
        "line.work, line.travel { stroke-width: " +
        n(0.8 * k) +
        " }\n"
        ".bar { fill: none; stroke: #000000; stroke-width: " +
        n(0.4 * k) + " }\n" + "text { font-family: sans-serif; font-size: " + n(font) +
        "px; fill: #000000 }\n"
        "</style>\n";
    out += "<rect x=\"" + n(left) + "\" y=\"" + n(top) + "\" width=\"" + n(width) + "\" height=\"" +
           n(height) + "\" fill=\"#ffffff\"/>\n";
    // The machine's Y goes up: everything drawn in its coordinates is flipped once, here.
    out += "<g transform=\"scale(1 -1)\">\n";
    std::string grid;
    // The small allowance keeps the last grid line when the table size comes out a rounding error
    // below a multiple of 10.
    for (double gx = 0; gx <= table_x + 1e-9; gx += kGridMm) {
        grid += "M" + n(gx) + " 0V" + n(table_y);
    }
    for (double gy = 0; gy <= table_y + 1e-9; gy += kGridMm) {
        grid += "M0 " + n(gy) + "H" + n(table_x);
    }
    // SVG paints in document order: the grid goes first, then the outline, then the path on top of
    // both.
    out += "<path class=\"grid\" d=\"" + grid + "\"/>\n";
    out += "<rect class=\"table\" x=\"0\" y=\"0\" width=\"" + n(table_x) + "\" height=\"" +
           n(table_y) + "\"/>\n";
    for (const PathStretch& s : path) {
        out += stretch_element(s, 0.5 * k);
    }
    out += "</g>\n";
    // Added after the group is closed, as the flip would mirror the captions.
    out += legend;
    out += "</svg>\n";
    return out;
}

}  // namespace mirtak
