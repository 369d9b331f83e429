/*
 * Writes a board as Gerber and drill job text in two passes. A BoardSurvey first takes the objects
 * and collects diameters, pad sizes and extents; a writer is then built from it, puts the aperture
 * or tool table at the head of the file, and takes the objects themselves. The survey must be
 * complete by then, because codes are positions in its list of diameters. Sizes are compared as
 * whole hundredths of a millimetre, so both passes find the same entry. Placement is applied only
 * on writing; the survey's boxes are in unplaced coordinates.
 */
#include "import/board_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "import/import_error.h"
#include "import/import_limits.h"
#include "import/output_file.h"

namespace mirtak {
namespace {

// Round apertures the jobs know by a two-digit D-code.
constexpr long kFirstDCode = 10;
constexpr long kLastDCode = 99;
// The pen of a file that has no round aperture of its own: a fine marker line.
constexpr long kDefaultPen = 10;

// std::lround without the library's call, which every written number took: the same value, halves
// away from zero. Below 2^52 the whole part and the rest are exact; beyond, the library's own.
inline long nearest(double v) {
    // The negated test sends NaN to the library along with the large values. Below the limit, 2.5
    // splits into 2 and 0.5 and gives 3, and -2.5 gives -3.
    if (!(std::fabs(v) < 0x1p52)) [[unlikely]] {
        return std::lround(v);
    }
    const long whole = static_cast<long>(v);
    const double rest = v - static_cast<double>(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

long diameter_hundredths(double mm) {
    // Diameters that round alike share one aperture: 0.254 mm and 0.25 mm both become 25. The sign
    // is dropped.
    return nearest(std::fabs(written_length(mm, "диаметр")) * 100);
}

// The code is the position in the list, so the third diameter is D12. The list must already hold
// h, and its order must not change once the table is written.
long d_code_of(const std::vector<long>& diameters, long h) {
    const auto it = std::find(diameters.begin(), diameters.end(), h);
    return kFirstDCode + (it - diameters.begin());
}

void add_once(std::vector<long>& list, long h) {
    if (std::find(list.begin(), list.end(), h) == list.end()) {
        list.push_back(h);
    }
}

[[noreturn]] void digits_do_not_fit(long value) {
    throw ImportError("число " + std::to_string(value) + " не помещается в строку файла");
}

// Puts `value` down at `at` for the file's most written lines, its digits without the formatter's
// parsing; returns the end of the digits. `end` leaves room for any value hundredths() returns.
inline char* put_digits(char* at, char* end, long value) {
    // to_chars writes no terminating NUL, so callers have to go on from the returned pointer.
    const std::to_chars_result r = std::to_chars(at, end, value);
    if (r.ec != std::errc{}) [[unlikely]] {
        digits_do_not_fit(value);
    }
    return r.ptr;
}

}  // namespace

long pad_size(const PadShape& pad) {
    const Bounds& box = pad.box;
    // A pad counts by the longer side of its box: 1.5 by 0.8 mm gives 150. One without dark parts
    // gives 0.
    return box.empty()
               ? 0
               : diameter_hundredths(std::max(box.max_x - box.min_x, box.max_y - box.min_y));
}

long hundredths(double mm, const char* axis) {
    // Checked before rounding, and negated so that NaN is refused as well.
    if (!(std::fabs(mm) <= kFarthestWritten)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "%s %g мм лежит дальше 1 км от нуля: задайте --origin zero или --offset",
                      axis, mm);
        throw ImportError(text);
    }
    const long h = nearest(mm * 100);
    // The sign is tested after rounding, so a tiny negative from arithmetic passes: -0.004 mm
    // becomes 0, while -0.006 mm becomes -1 and is refused.
    if (h < 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "%s %.3f мм меньше нуля: задайте --origin zero или --offset", axis, mm);
        throw ImportError(text);
    }
    return h;
}

void BoardSurvey::use(double diameter) {
    add_once(diameters, diameter_hundredths(diameter));
}

void BoardSurvey::stroke(Point from, Point to, double diameter) {
    if (clear_) {
        // A clear stroke needs no aperture and does not widen the board, so only its box is kept,
        // one per object.
        Bounds& box = clear_boxes.emplace_back();
        box.add(from, diameter / 2);
        box.add(to, diameter / 2);
        return;
    }
    use(diameter);
    bounds.add(from, diameter / 2);
    bounds.add(to, diameter / 2);
}

void BoardSurvey::area(const Area& area) {
    if (clear_) {
        clear_boxes.push_back(bounds_of(area));
        return;
    }
    has_outlines = true;
    bounds.add_box(bounds_of(area));
    // Every flash of one aperture has one size.
    if (area.pad && area.pad != last_pad_) {
        // The pointer test skips only repeats in a row; when flashes of two pads alternate,
        // add_once() keeps the list free of duplicates.
        add_once(pad_sizes, pad_size(*area.pad));
        last_pad_ = area.pad;
    }
}

void BoardSurvey::flash(Point at, double diameter) {
    if (clear_) {
        clear_boxes.emplace_back().add(at, diameter / 2);
        return;
    }
    use(diameter);
    bounds.add(at, diameter / 2);
}

void BoardSurvey::full_circle(Point rightmost, double radius, double diameter) {
    use(diameter);
    // The centre lies one radius left of the start point. From (10, 5) with radius 3 and diameter
    // 0.2 it is (7, 5), with a reach of 3 + 0.1 = 3.1.
    bounds.add({rightmost.x - radius, rightmost.y}, std::fabs(radius) + diameter / 2);
}

void BoardSurvey::polarity(bool clear) {
    clear_ = clear;
}

void BoardSurvey::hole(Point at, double diameter) {
    use(diameter);
    bounds.add(at, diameter / 2);
}

GerberWriter::GerberWriter(ImportOutputFile& out, const BoardSurvey& survey,
                           const Placement& placement)
    : out_(out), placement_(placement), apertures_(survey.diameters), pen_(kDefaultPen) {
    // The pen for outlines is the one asked for, else the narrowest round aperture of the board,
    // else kDefaultPen, which is 0.10 mm.
    if (survey.pen) {
        pen_ = diameter_hundredths(*survey.pen);
    } else if (!apertures_.empty()) {
        pen_ = *std::min_element(apertures_.begin(), apertures_.end());
    }
    // A round pad that clear objects cut is drawn round with the pen too.
    if (survey.has_outlines || !survey.clear_boxes.empty()) {
        // contour() selects the pen, so it needs a code of its own. If the board already uses that
        // diameter, the existing entry serves.
        add_once(apertures_, pen_);
        for (const long size : survey.pad_sizes) {
            // With a pen of 20, a pad of size 15 gets a round aperture and one of 150 does not.
            if (size <= pen_) {
                add_once(apertures_, size);
            }
        }
    }
    // Counted after the pen and the small pads have joined the list, and before the first write,
    // so a refused board gets no header from here.
    if (static_cast<long>(apertures_.size()) > kLastDCode - kFirstDCode + 1) {
        throw ImportError("больше 90 разных круглых апертур: задание знает только D10–D99");
    }
    // Two decimals in millimetres match the whole hundredths that put() writes; the two must
    // change together.
    out_.write("%FSLAX32Y32*%\n%MOMM*%\n");
    for (std::size_t i = 0; i < apertures_.size(); ++i) {
        char line[64];
        // Splitting the integer keeps the decimal point independent of the locale: 125 in third
        // place becomes %ADD12C,1.25*%.
        std::snprintf(line, sizeof line, "%%ADD%ldC,%ld.%02ld*%%\n",
                      kFirstDCode + static_cast<long>(i), apertures_[i] / 100, apertures_[i] % 100);
        out_.write(line);
    }
}

void GerberWriter::select(long h) {
    // The same aperture is still selected again after a full circle, because its G03 ended the G54
    // mode in which D01 draws a stroke.
    if (h == current_ && drawing_mode_) {
        return;
    }
    char line[32] = "G54D";
    // The two bytes held back are for the asterisk and the line feed.
    char* end = put_digits(line + 4, line + sizeof line - 2, d_code_of(apertures_, h));
    *end++ = '*';
    *end++ = '\n';
    out_.write(std::string_view(line, static_cast<std::size_t>(end - line)));
    current_ = h;
    drawing_mode_ = true;
}

void GerberWriter::go(Point p, const char* d_code) {
    const Point placed = placement_.apply(p);
    put(hundredths(placed.x, "X"), hundredths(placed.y, "Y"), d_code);
}

void GerberWriter::put(long x, long y, const char* d_code) {
    // The last written point is kept in hundredths, as the file has it, so that stroke() and
    // contour() can tell whether a move is needed.
    at_x_ = x;
    at_y_ = y;
    // The most written line of a board: put down whole, its digits without the formatter's parsing.
    char line[64];
    char* end = line;
    *end++ = 'X';
    end = put_digits(end, line + 24, at_x_);
    *end++ = 'Y';
    // The digits of X end by byte 24 and those of Y by byte 48, which leaves 16 bytes for the
    // short D-code, the asterisk and the line feed.
    end = put_digits(end, line + 48, at_y_);
    for (const char* d = d_code; *d != '\0'; ++d) {
        *end++ = *d;
    }
    *end++ = '*';
    *end++ = '\n';
    out_.write(std::string_view(line, static_cast<std::size_t>(end - line)));
}

void GerberWriter::stroke(Point from, Point to, double diameter) {
    select(diameter_hundredths(diameter));
    const Point start = placement_.apply(from);
    // A stroke that starts where the last one ended needs no move: (0,0)-(10,0) and then
    // (10,0)-(10,5), placed unchanged, write X0Y0D02, X1000Y0D01 and X1000Y500D01. nearest() does
    // not check the range here; a point off the page differs from the stored one and is refused in
    // go().
    if (!have_point_ || nearest(start.x * 100) != at_x_ || nearest(start.y * 100) != at_y_) {
        go(from, "D02");
    }
    go(to, "D01");
    have_point_ = true;
}

void GerberWriter::contour(const std::vector<Point>& closed, Point shift) {
    if (closed.empty()) {
        return;
    }
    select(pen_);
    const auto rounded = [&](Point p) {
        // The shift is in board coordinates, so it is added before the placement.
        const Point placed = placement_.apply({p.x + shift.x, p.y + shift.y});
        return std::pair{hundredths(placed.x, "X"), hundredths(placed.y, "Y")};
    };
    const auto [x0, y0] = rounded(closed.front());
    if (!have_point_ || x0 != at_x_ || y0 != at_y_) {
        put(x0, y0, "D02");
    }
    // Points closer together than the file's hundredths are one point.
    for (std::size_t k = 1; k <= closed.size(); ++k) {
        // k runs up to size() and wraps round, so the last step returns to the first point: three
        // points are visited as 1, 2, 0. A contour that already repeats its first point gets no
        // extra line.
        const auto [x, y] = rounded(closed[k % closed.size()]);
        if (x != at_x_ || y != at_y_) {
            put(x, y, "D01");
        }
    }
    have_point_ = true;
}

void GerberWriter::flash(Point at, double diameter) {
    select(diameter_hundredths(diameter));
    go(at, "D03");
    // The marker's ring ends beside the pad, not on it.
    have_point_ = false;
}

void GerberWriter::full_circle(Point rightmost, double radius, double diameter) {
    select(diameter_hundredths(diameter));
    // The centre is placed, not the start point, because the start is always written at the
    // centre's X plus the radius. Centre (7, 5) with radius 3 gives G03X1000Y500I300D01.
    const Point centre = placement_.apply({rightmost.x - radius, rightmost.y});
    char line[80];
    std::snprintf(line, sizeof line, "G03X%ldY%ldI%ldD01*\n", hundredths(centre.x + radius, "X"),
                  hundredths(centre.y, "Y"),
                  nearest(std::fabs(written_length(radius, "радиус")) * 100));
    out_.write(line);
    // Both are reset so that the next stroke writes G54 and a move again, even with the same
    // aperture.
    drawing_mode_ = false;
    have_point_ = false;
}

void GerberWriter::finish() {
    out_.write("M02*\n");
}

DrillWriter::DrillWriter(ImportOutputFile& out, const BoardSurvey& survey,
                         const Placement& placement)
    : out_(out), survey_(survey), placement_(placement) {
    out_.write("M48\nMETRIC\n");
    for (std::size_t i = 0; i < survey.diameters.size(); ++i) {
        char line[48];
        // Tools count from 1 in the survey's order: a first diameter of 80 becomes T1C0.80. hole()
        // finds its number by the same position.
        std::snprintf(line, sizeof line, "T%zuC%ld.%02ld\n", i + 1, survey.diameters[i] / 100,
                      survey.diameters[i] % 100);
        out_.write(line);
    }
    out_.write("%\n");
}

void DrillWriter::hole(Point at, double diameter) {
    const long h = diameter_hundredths(diameter);
    // A tool line is written only when the diameter changes, so holes of one size in a row share
    // it.
    if (h != current_) {
        const auto it = std::find(survey_.diameters.begin(), survey_.diameters.end(), h);
        char line[24];
        std::snprintf(line, sizeof line, "T%ld\n", 1 + (it - survey_.diameters.begin()));
        out_.write(line);
        current_ = h;
    }
    const Point placed = placement_.apply(at);
    char line[64];
    // Six digits are a minimum, filled with zeros: 12.5 mm is written as 001250, and longer
    // numbers are not cut.
    std::snprintf(line, sizeof line, "X%06ldY%06ld\n", hundredths(placed.x, "X"),
                  hundredths(placed.y, "Y"));
    out_.write(line);
}

void DrillWriter::finish() {
    out_.write("M30\n");
}

}  // namespace mirtak
