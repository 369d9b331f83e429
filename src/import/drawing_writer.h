#pragma once

#include <array>
#include <string_view>

#include "import/board_writer.h"
#include "import/drawing_sink.h"
#include "import/six_decimals.h"

namespace mirtak {

class ImportOutputFile;

// The first pass over a drawing: where its geometry lies.
class DrawingSurvey : public DrawingSink {
  public:
    void line(Point from, Point to, double z_from, double z_to) override;
    void arc(Point centre, double radius, double start, double end) override;
    void circle(Point centre, double radius) override;
    void point(Point at) override;

    Bounds bounds;
};

// The dialect of the plotting and drilling jobs: LINE, ARC, CIRCLE and POINT entities in the
// ENTITIES section, short group codes (" 10"), "  0" entity ends, "." decimals, millimetres.
class DrawingWriter : public DrawingSink {
  public:
    DrawingWriter(ImportOutputFile& out, const Placement& placement);
    void line(Point from, Point to, double z_from, double z_to) override;
    void arc(Point centre, double radius, double start, double end) override;
    void circle(Point centre, double radius) override;
    void point(Point at) override;
    void finish();

  private:
    // A number's text as it was written.
    struct Number {
        std::array<char, kSixDecimalsLongest> text{};
        std::size_t size = 0;
    };

    void entity(std::string_view name);
    // A group: its code, three characters (" 10"), and the number.
    void code(const char (&code)[4], double value);
    void code(const char (&code)[4], double value, Number& written);
    void code(const char (&code)[4], const Number& number);
    void put(std::string_view text);
    void write();

    ImportOutputFile& out_;
    Placement placement_;
    // One entity: its name, the layer and at most six numbers, with room for a number's whole
    // text copied past its end.
    std::array<char, 256> text_{};
    char* end_ = text_.data();
    // Where the last line ended: a chain of lines (a polyline, the chords of a curve) starts
    // each where the one before ended, and its numbers are written once.
    bool have_end_ = false;
    Point end_point_;
    Number end_x_;
    Number end_y_;
};

}  // namespace mirtak
