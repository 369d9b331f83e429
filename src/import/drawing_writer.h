#pragma once

#include <array>
#include <string_view>

#include "import/board_writer.h"
#include "import/drawing_sink.h"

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
    void entity(std::string_view name);
    void code(std::string_view code, double value);
    void put(std::string_view text);
    void write();

    ImportOutputFile& out_;
    Placement placement_;
    // One entity: its name, the layer and at most six numbers.
    std::array<char, 256> text_{};
    char* end_ = text_.data();
};

}  // namespace mirtak
