/*
 * Gathers the bounds of a drawing's shapes, and writes such shapes out as a text DXF. The survey
 * measures points as they come, while the writer first moves them by its placement. The writer's
 * constructor opens the ENTITIES section, each shape call then adds one entity, and finish()
 * closes the file. An entity is built in `text_`, with `end_` marking how far it is filled, and
 * goes to the output file in one piece.
 */
#include "import/drawing_writer.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "import/import_limits.h"
#include "import/output_file.h"
#include "import/six_decimals.h"

namespace mirtak {
namespace {

// fmod keeps the sign of `a`, so a negative remainder is moved up one turn: -450 leaves -90 and
// gives 270.
double normalised_degrees(double a) {
    a = std::fmod(a, 360);
    return a < 0 ? a + 360 : a;
}

}  // namespace

void DrawingSurvey::line(Point from, Point to, double, double) {
    bounds.add(from);
    bounds.add(to);
}

void DrawingSurvey::arc(Point centre, double radius, double start, double end) {
    const double a0 = start * std::numbers::pi / 180;
    double sweep = normalised_degrees(end - start) * std::numbers::pi / 180;
    bounds.add(Point{centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)});
    // The ends, and every quarter point the arc passes.
    for (int q = 0; q < 4; ++q) {
        const double a = q * std::numbers::pi / 2;
        // The 4 pi keeps the dividend positive for the usual start angles, as fmod would otherwise
        // return a negative angle that passes the test. From 350 to 100 degrees the sweep is 110:
        // 0 and 90 degrees lie 10 and 100 past the start and are added, 180 lies 190 past it and
        // is not.
        if (std::fmod(a - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi) <= sweep) {
            bounds.add(Point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
    }
    bounds.add(
        Point{centre.x + radius * std::cos(a0 + sweep), centre.y + radius * std::sin(a0 + sweep)});
}

void DrawingSurvey::circle(Point centre, double radius) {
    bounds.add(centre, radius);
}

void DrawingSurvey::point(Point at) {
    bounds.add(at);
}

DrawingWriter::DrawingWriter(ImportOutputFile& out, const Placement& placement)
    : out_(out), placement_(placement) {
    out_.write(
        "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n     4\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n");
}

void DrawingWriter::put(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
}

// Starts the buffer afresh, so an entity has to reach write() before the next one begins.
void DrawingWriter::entity(std::string_view name) {
    // The line after the name is never read as a code: the layer's code stands there.
    end_ = text_.data();
    put("  0\n");
    put(name);
    put("\n  8\n0\n");
}

void DrawingWriter::code(const char (&code)[4], double value) {
    // Codes 40 and 50/51 are the radius and the angles; the others coordinates.
    written_length(value, code[1] == '4' ? "радиус" : code[1] == '5' ? "угол" : "координата");
    std::memcpy(end_, code, 3);
    end_[3] = '\n';
    if (value == 0) {
        // As the heights of a flat drawing are.
        std::memcpy(end_ + 4, "0.0\n", 4);
        end_ += 8;
        return;
    }
    // Four decimals are what the jobs keep; six leave room for their rounding to be the last.
    end_ = six_decimals(value, end_ + 4);
    *end_++ = '\n';
}

void DrawingWriter::code(const char (&code)[4], double value, Number& written) {
    const char* const number = end_ + 4;
    DrawingWriter::code(code, value);
    // Leaves out the newline that ends the value.
    written.size = static_cast<std::size_t>(end_ - 1 - number);
    std::memcpy(written.text.data(), number, written.text.size());
}

// Copies the whole fixed-size array but advances only by `size`, so what follows the digits is
// overwritten by the newline and the next group.
void DrawingWriter::code(const char (&code)[4], const Number& number) {
    std::memcpy(end_, code, 3);
    end_[3] = '\n';
    std::memcpy(end_ + 4, number.text.data(), number.text.size());
    end_ += 4 + number.size;
    *end_++ = '\n';
}

void DrawingWriter::write() {
    out_.write({text_.data(), static_cast<std::size_t>(end_ - text_.data())});
}

void DrawingWriter::line(Point from, Point to, double z_from, double z_to) {
    const Point a = placement_.apply(from);
    const Point b = placement_.apply(to);
    entity("LINE");
    // In a chain of lines the last end is the next start, so its digits are reused instead of
    // being formatted again. They must be written here, before the new end replaces them below.
    if (have_end_ && a.x == end_point_.x && a.y == end_point_.y) {
        code(" 10", end_x_);
        code(" 20", end_y_);
    } else {
        code(" 10", a.x);
        code(" 20", a.y);
    }
    code(" 30", z_from);
    code(" 11", b.x, end_x_);
    code(" 21", b.y, end_y_);
    have_end_ = true;
    end_point_ = b;
    code(" 31", z_to);
    write();
}

void DrawingWriter::arc(Point centre, double radius, double start, double end) {
    const Point c = placement_.apply(centre);
    if (placement_.mirror_x) {
        // A mirror turns the arc round: it now runs counter-clockwise from the old end.
        const double s = 180 - end;
        end = 180 - start;
        start = s;
    }
    entity("ARC");
    code(" 10", c.x);
    code(" 20", c.y);
    code(" 40", radius);
    // Mirrored angles can be negative: an old end of 270 gives a start of -90, written as 270.
    code(" 50", normalised_degrees(start));
    code(" 51", normalised_degrees(end));
    write();
}

void DrawingWriter::circle(Point centre, double radius) {
    const Point c = placement_.apply(centre);
    entity("CIRCLE");
    code(" 10", c.x);
    code(" 20", c.y);
    code(" 40", radius);
    write();
}

void DrawingWriter::point(Point at) {
    const Point p = placement_.apply(at);
    entity("POINT");
    code(" 10", p.x);
    code(" 20", p.y);
    write();
}

// Closes the section the constructor opened, so no shape may follow.
void DrawingWriter::finish() {
    out_.write("  0\nENDSEC\n  0\nEOF\n");
}

}  // namespace mirtak
