#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <cmath>
#include <string>
#include <vector>

#include "app/drawing_colours.h"
#include "app/gerber_preview_drawing.h"
#include "app/job_previews.h"
#include "app/wiring.h"
#include "app_fixture.h"
#include "job_readers/aperture_table.h"
#include "job_readers/gerber_interpreter.h"
#include "jobs/scoped_gerber_sink.h"

namespace mirtak {
namespace {

std::string dxf(const std::string& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}
std::string line(double x1, double y1, double x2, double y2) {
    return "  0\nLINE\n  8\n0\n 10\n" + std::to_string(x1) + "\n 20\n" + std::to_string(y1) +
           "\n 11\n" + std::to_string(x2) + "\n 21\n" + std::to_string(y2) + "\n";
}
std::string circle(double cx, double cy, double r) {
    return "  0\nCIRCLE\n  8\n0\n 10\n" + std::to_string(cx) + "\n 20\n" + std::to_string(cy) +
           "\n 40\n" + std::to_string(r) + "\n";
}
std::string arc(double cx, double cy, double r, double a0, double a1) {
    return "  0\nARC\n  8\n0\n 10\n" + std::to_string(cx) + "\n 20\n" + std::to_string(cy) +
           "\n 40\n" + std::to_string(r) + "\n 50\n" + std::to_string(a0) + "\n 51\n" +
           std::to_string(a1) + "\n";
}

// What a case expects of the picture: the colour at a pixel, or (with a reach) the colour found,
// or not found, within that many pixels of it.
struct Look {
    int x;
    int y;
    QColor colour;
    int reach = 0;
    bool present = true;
};
Look at(int x, int y, QColor c) {
    return {x, y, c};
}
Look near(int x, int y, QColor c) {
    return {x, y, c, 2};
}
Look none_near(int x, int y, QColor c) {
    return {x, y, c, 2, false};
}

bool found(const QImage& p, const Look& l) {
    for (int y = l.y - l.reach; y <= l.y + l.reach; ++y) {
        for (int x = l.x - l.reach; x <= l.x + l.reach; ++x) {
            if (p.valid(x, y) && p.pixelColor(x, y) == l.colour) {
                return true;
            }
        }
    }
    return false;
}

// The box round every pixel of the colour; empty when there is none.
QRect bounds_of(const QImage& p, QColor c) {
    QRect box;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            if (p.pixelColor(x, y) == c) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

void check_looks(const QImage& p, const std::vector<Look>& looks, const std::string& name) {
    for (const Look& l : looks) {
        if (l.reach == 0) {
            EXPECT_EQ(p.pixelColor(l.x, l.y), l.colour) << name << " at " << l.x << ", " << l.y;
        } else {
            EXPECT_EQ(found(p, l), l.present) << name << " near " << l.x << ", " << l.y;
        }
    }
}

// The program with a folder for the files it previews.
class PreviewApp : public AppFixture {
  public:
    std::string file(const std::string& name, const std::string& text) {
        return files_.write(name, text).string();
    }
    const QImage& picture() const { return app.preview.picture(); }

    void choose_dxf(const std::string& path) {
        form().OpenFile.file_name = path;
        form().change_name.operator_click();
    }
    void choose_gerber(const std::string& path) {
        form().PageControl2.set_active_page(PAGE_GERBER);
        form().OpenFile.file_name = path;
        form().BitBtn2.operator_click();
    }

  private:
    TempFolder files_;
};

struct DxfCase {
    const char* name;
    std::string entities;
    bool travel;
    std::vector<Look> looks;
    QPoint pen;    // where the pen stands after the last entity
    int size = 0;  // a square picture of this size; 0: the window's 300 x 200
};

TEST(DxfPreviewTest, MapsAndDrawsAsTheWindowSystemDid) {
    // X 0..100 and Y 0..50 in 300 x 200: s = min(300 / 110, 200 / 60) = 300 / 110; the grid's
    // columns at 0, 27, 54, ... and rows at 199, 172, 145, ...: the drawing's lowest millimetre
    // is the picture's last row, 199.
    const std::string fit_example = line(0, 0, 100, 50) + line(12, 34, 78, 34);
    // A short arc of a huge circle: 0.01 degrees of radius 1474 mm, 0.26 mm long, ending near
    // (50, 25); at this scale both of its ends fall on one pixel.
    const double big_r = 1474;
    const double big_a = 80 * 3.14 / 180;
    const std::string short_arc =
        arc(50 - big_r * std::cos(big_a), 25 - big_r * std::sin(big_a), big_r, 80, 80.01);
    const DxfCase cases[] = {
        {"the 300 / 110 fit, a line's first pixel drawn and its last left out",
         fit_example,
         false,
         {at(32, 107, BLACK), at(211, 107, BLACK), at(212, 107, WHITE), at(31, 107, WHITE),
          at(27, 5, SILVER), at(28, 5, WHITE), at(290, 172, SILVER), at(0, 150, SILVER),
          at(150, 199, SILVER)},
         {212, 107}},
        {"the lowest line of a drawing lies on the picture's last row",
         line(0, 0, 100, 0) + line(100, 0, 100, 50) + line(100, 50, 0, 50) + line(0, 50, 0, 0),
         false,
         {at(1, 199, BLACK), at(150, 199, BLACK), at(272, 199, BLACK), at(150, 63, BLACK),
          at(272, 150, BLACK), at(0, 150, BLACK), at(150, 198, WHITE)},
         {0, 199}},
        {"travel in red from the left edge at round((max_y + 5) s) and between entities",
         fit_example + line(78, 20, 90, 20),
         true,
         {at(0, 150, RED), at(0, 170, RED), at(212, 127, RED), at(230, 145, BLACK)},
         {245, 145}},
        {"no travel drawn while the box is off",
         fit_example + line(78, 20, 90, 20),
         false,
         {at(0, 150, SILVER), at(212, 127, WHITE)},
         {245, 145}},
        // X span 0: sx is the fallback, and sy = 200 / 100 decides.
        {"a drawing of vertical lines only",
         line(5, 0, 5, 90),
         false,
         {at(0, 20, BLACK), at(0, 19, SILVER), at(20, 98, SILVER), at(21, 98, WHITE)},
         {0, 19}},
        // X -15..50 and Y -15..30: s = 200 / 55, the origin at (54, 145) between the grid's
        // columns 36 and 72 and rows 163 and 127; each arm of the cross reaches 10 mm.
        {"the blue origin cross, mapped as the drawing is",
         line(-15, -15, 50, 30),
         false,
         {at(18, 145, BLUE), at(89, 145, BLUE), at(90, 145, WHITE), at(54, 181, BLUE),
          at(54, 110, BLUE), at(54, 109, WHITE), at(36, 145, SILVER)},
         {236, 36}},
        // Both spans 0: both directions take the fallback scale, every point of the drawing lies
        // at the lower-left corner, and of the grid only its first column and its first row are
        // on the picture.
        {"a drawing of one point",
         line(5, 5, 5, 5),
         false,
         {at(0, 100, SILVER), at(0, 199, SILVER), at(1, 100, WHITE), at(150, 199, SILVER),
          at(150, 198, WHITE)},
         {0, 199}},
        // The quarter's extents are x 0.008..10 (3.14 for pi ends it a hair short of (0, 10)) and
        // y 0..10: s = 2000 / 20, the centre at (0, 1999) and the end at (0, 1000), where the red
        // travel line from (0, 1500) ends.
        {"an arc from 0 to 90 degrees, counter-clockwise, ending a hair short of (0, 10)",
         arc(0, 0, 10, 0, 90),
         true,
         {at(0, 1250, RED), near(999, 1998, BLACK), near(706, 1292, BLACK), near(1, 1000, BLACK),
          none_near(706, 706, BLACK)},
         {0, 1000},
         2000},
        // X -5..10 and Y -5..10: s = 200 / 25, both centres at (40, 159): the circle of radius 40
        // is whole, while the arc of radius 80 before it kept to its quarter.
        {"a CIRCLE after an ARC is the full circle",
         arc(0, 0, 10, 0, 90) + circle(0, 0, 5),
         false,
         {near(1, 159, BLACK), near(40, 198, BLACK), near(79, 159, BLACK), near(40, 120, BLACK),
          near(96, 103, BLACK), none_near(114, 186, BLACK)},
         {80, 159}},
        // The arc's extents are its own 0.26 mm, so the lines decide the fit as above; drawn as
        // the whole circle, it would cross the picture far from its place.
        {"a short arc whose ends fall on one pixel is drawn short, and its sweep is its extent",
         fit_example + short_arc,
         false,
         {at(32, 107, BLACK), at(211, 107, BLACK), at(290, 172, SILVER), near(136, 131, BLACK),
          none_near(136, 120, BLACK), none_near(136, 142, BLACK), none_near(125, 131, BLACK)},
         {135, 131}},
    };
    for (const DxfCase& c : cases) {
        PreviewApp app;
        if (c.size > 0) {
            app.forms.Form2.width = c.size;
            app.forms.Form2.height = c.size;
        }
        app.form().CB_holost.set_checked(c.travel);
        app.choose_dxf(app.file("a.dxf", dxf(c.entities)));
        ASSERT_TRUE(app.forms.Form2.visible) << c.name;
        check_looks(app.picture(), c.looks, c.name);
        EXPECT_EQ(app.app.preview.pen_position(), c.pen) << c.name;
    }
}

// A drilling job's file holds POINT entities only: each is marked by a small circle, and the holes
// alone decide the fit. The box takes in the origin: X 0..25, Y 0..18, s = 200 / 28, the holes
// at (107, 115) and (178, 72), off the grid.
TEST(DxfPreviewTest, HolesAreMarkedBySmallCircles) {
    PreviewApp app;
    app.form().CB_holost.set_checked(false);
    const std::string holes =
        "  0\nPOINT\n  8\n0\n 10\n15\n 20\n12\n 30\n0\n"
        "  0\nPOINT\n  8\n0\n 10\n25\n 20\n18\n 30\n0\n";
    app.choose_dxf(app.file("holes.dxf", dxf(holes)));
    ASSERT_TRUE(app.forms.Form2.visible);
    const std::vector<Look> looks = {
        near(104, 115, BLACK), near(110, 115, BLACK),    near(107, 112, BLACK),
        near(107, 118, BLACK), at(107, 115, WHITE),      near(175, 72, BLACK),
        near(181, 72, BLACK),  near(178, 69, BLACK),     near(178, 75, BLACK),
        at(178, 72, WHITE),    none_near(142, 93, BLACK)};
    check_looks(app.picture(), looks, "holes");
    const QRect black = bounds_of(app.picture(), BLACK);
    EXPECT_NEAR(black.left(), 104, 2);
    EXPECT_NEAR(black.right(), 181, 2);
    EXPECT_NEAR(black.top(), 69, 2);
    EXPECT_NEAR(black.bottom(), 118, 2);
}

TEST(DxfPreviewTest, StartsOnAnEmptyPictureOfTheWindowsSizeEvenForAMissingFile) {
    PreviewApp app;
    app.choose_dxf(app.file("a.dxf", dxf(line(0, 0, 100, 50))));
    app.forms.Form2.visible = false;
    app.forms.Form2.focused = true;
    app.forms.Form2.width = 120;
    app.forms.Form2.height = 80;
    const std::string missing = app.file("b.dxf", dxf(line(0, 0, 10, 5))) + "x";
    app.form().name_files.set_text(missing);
    app.form().Call_V_render.operator_click();
    EXPECT_TRUE(app.transcript_has("message: такого файла не существует\n" + missing));
    EXPECT_EQ(app.form().focused, "name_files");
    EXPECT_FALSE(app.forms.Form2.focused);
    EXPECT_FALSE(app.forms.Form2.visible);
    QImage white(120, 80, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(app.picture(), white);
}

// Every way the DXF preview is asked for draws the file named in name_files.
TEST(DxfPreviewTest, EveryCallerDrawsTheNamedFile) {
    using Ask = void (*)(PreviewApp&);
    const struct {
        const char* name;
        Ask ask;
    } callers[] = {
        {"Просмотр", [](PreviewApp& a) { a.form().Call_V_render.operator_click(); }},
        {"холстые перем. toggled", [](PreviewApp& a) { a.form().CB_holost.operator_click(); }},
        {"a key in холстые перем.",
         [](PreviewApp& a) {
             a.form().focused = "CB_holost";
             key_press(a.app, ' ');
         }},
        {"оптимизация", [](PreviewApp& a) { a.form().B_optim.operator_click(); }},
    };
    for (const auto& c : callers) {
        PreviewApp app;
        app.form().name_files.set_text(app.file("a.dxf", dxf(line(12, 34, 78, 50))));
        c.ask(app);
        EXPECT_TRUE(app.forms.Form2.visible) << c.name;
        EXPECT_FALSE(bounds_of(app.picture(), BLACK).isEmpty()) << c.name;
    }
}

struct GerberCase {
    const char* name;
    const char* file_name;
    std::string text;
    bool travel;
    double scale;
    std::vector<Look> looks;
    QRect red;  // every red pixel lies inside; a null box: nothing red at all
};

TEST(GerberPreviewTest, FitsAndDrawsEachCommand) {
    // The fit keeps 4 pixels free at the top and the right: 296 x 196 of the 300 x 200 picture.
    const std::string flash_10_10 = "%ADD10C,0.60*%\nG54D10*\nX1000Y1000D03*\n";
    const std::string two_holes = "X001000Y001000\nX003000Y001000\n";
    const GerberCase cases[] = {
        {"a drawing within 10 mm is fitted as if it reached 20",
         "a.gbr",
         "G54D10*\nX0Y0D02*\nX1000Y1000D01*\n",
         false,
         196.0 / 20,
         {near(49, 151, BLUE), near(97, 103, BLUE), none_near(110, 90, BLUE)},
         {}},
        {"80 x 40 mm: 296 / 80 px per mm, the farthest stroke inside the picture",
         "a.GBR",
         "G54D10*\nX0Y0D02*\nX0Y4000D01*\nX8000Y4000D01*\n",
         false,
         296.0 / 80,
         {near(150, 52, BLUE), none_near(150, 47, BLUE), near(294, 52, BLUE), at(299, 51, WHITE),
          at(37, 100, SILVER), at(38, 100, WHITE), at(111, 120, SILVER), at(112, 120, WHITE),
          at(100, 163, SILVER), at(100, 162, WHITE)},
         {}},
        // Radius 0.3 mm at 9.8 px per mm: 2.94 px round (98, 102).
        {"a 0.6 mm flash is a circle of its own size at the scale of the strokes",
         "a.gbr",
         flash_10_10,
         false,
         196.0 / 20,
         {near(95, 102, RED), near(101, 102, RED), at(97, 101, WHITE)},
         QRect(94, 98, 9, 9)},
        // Radius 0.3 mm at 3.7 px per mm: 1.11 px round (148, 126).
        {"the same flash at a smaller scale is smaller",
         "a.gbr",
         "%ADD10C,0.60*%\nG54D10*\nX0Y0D02*\nX8000Y4000D01*\nX4000Y2000D03*\n",
         false,
         296.0 / 80,
         {near(148, 126, RED)},
         QRect(146, 124, 5, 5)},
        // A 4 mm pad at X 30 mm reaches 32 mm: 296 / 32 px per mm, the whole ring inside.
        {"a flash widens the reach by its pad",
         "a.gbr",
         "%ADD10C,4.00*%\nG54D10*\nX3000Y1000D03*\n",
         false,
         296.0 / 32,
         {near(296, 108, RED), near(259, 108, RED)},
         QRect(257, 88, 40, 40)},
        {"a rectangular flash draws nothing",
         "a.gbr",
         "%ADD11R,1.50X0.80*%\nG54D11*\nX1000Y1000D03*\n",
         false,
         196.0 / 20,
         {},
         {}},
        // X + I = 33 passes 20, and the reach becomes X + 2I = 38.
        {"a circle widens the reach by twice its radius",
         "a.gbr",
         "G54D10*\nG03X2800Y500I500D01*\n",
         false,
         296.0 / 38,
         {near(142, 161, RED), near(217, 161, RED)},
         QRect(138, 120, 84, 84)},
        {"moves in silver while холостые перемещ is on",
         "a.gbr",
         "G54D10*\nX0Y1050D02*\nX1500Y1050D02*\n",
         true,
         196.0 / 20,
         {at(75, 97, SILVER)},
         {}},
        {"moves not drawn while it is off",
         "a.gbr",
         "G54D10*\nX0Y1050D02*\nX1500Y1050D02*\n",
         false,
         196.0 / 20,
         {at(75, 97, WHITE)},
         {}},
        // Drill coordinates at scale 1 plus 5 pixels: the hole at 10 mm reaches 15, under 20.
        {"a path ending in .Gbr is a drill file",
         "a.Gbr",
         "X001000Y001000\n",
         false,
         196.0 / 20,
         {near(101, 97, RED)},
         QRect(98, 94, 7, 7)},
        {"holes at 10, 50, 20 mm reach 55",
         "a.drl",
         "X001000Y001000\nX005000Y001000\nX002000Y001000\n",
         false,
         296.0 / 55,
         {near(272, 141, RED)},
         QRect(50, 136, 235, 8)},
        // At 296 / 35 px per mm the holes lie at x 90 and 259, y 110.
        {"holes joined in grey from the lower-left corner",
         "a.drl",
         two_holes,
         true,
         296.0 / 35,
         {at(180, 110, GREY), near(45, 155, GREY)},
         QRect(85, 105, 180, 8)},
        {"only the holes' circles without travel",
         "a.drl",
         two_holes,
         false,
         296.0 / 35,
         {at(180, 110, WHITE), none_near(45, 155, GREY)},
         QRect(85, 105, 180, 8)},
    };
    for (const GerberCase& c : cases) {
        PreviewApp app;
        app.choose_gerber(app.file(c.file_name, c.text));
        if (c.travel) {
            app.form().CheckBox14.operator_click();  // the toggle previews again
        }
        ASSERT_TRUE(app.forms.Form2.visible && app.forms.Form2.focused) << c.name;
        EXPECT_DOUBLE_EQ(app.app.gerber.gbr_scale, c.scale) << c.name;
        check_looks(app.picture(), c.looks, c.name);
        const QRect red = bounds_of(app.picture(), RED);
        if (c.red.isNull()) {
            EXPECT_TRUE(red.isEmpty()) << c.name;
        } else {
            EXPECT_FALSE(red.isEmpty()) << c.name;
            EXPECT_TRUE(c.red.contains(red)) << c.name;
        }
        EXPECT_TRUE(app.data_writes().empty()) << c.name << ": a preview moves nothing";
    }
}

// The fitting pass measures what the drawing pass draws, and paints nothing.
TEST(GerberPreviewTest, AMeasuringSinkWidensAsTheDrawingOneAndLeavesThePictureAlone) {
    const std::string text =
        "%ADD10C,4.00*%\nG54D10*\nX0Y0D02*\nX2500Y1000D01*\nX3000Y500D03*\nG03X500Y4000I500D01*\n"
        "X6000Y100D02*\n";
    const auto reach_of = [&text](bool draws, QImage& picture) {
        Canvas canvas;
        canvas.create(300, 200);
        CheckBox travel{Placement{}, "travel", "", true};
        GerberPreviewSink sink(canvas, travel, draws);
        GerberInterpreter gbr;
        gbr.gbr_mode = GbrMode::gerber_preview;
        gbr.gbr_scale = 1;
        gbr.gbr_max_x = 20;
        gbr.gbr_max_y = 20;
        gbr.aperture_table[10][1] = ApertureEntry::kCircle;
        gbr.aperture_table[10][2] = 4;
        const ScopedGerberSink installed(gbr, sink);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            gbr.out_str(std::string_view(text).substr(start, end - start));
            start = end + 1;
        }
        picture = canvas.picture();
        return std::pair{gbr.gbr_max_x, gbr.gbr_max_y};
    };
    QImage drawn;
    QImage measured;
    const auto drawing_reach = reach_of(true, drawn);
    EXPECT_EQ(reach_of(false, measured), drawing_reach);
    EXPECT_EQ(drawing_reach, (std::pair{60.0, 50.0}));
    EXPECT_FALSE(bounds_of(drawn, BLUE).isEmpty());
    EXPECT_FALSE(bounds_of(drawn, RED).isEmpty());
    for (const QColor c : {BLUE, RED, SILVER}) {
        EXPECT_TRUE(bounds_of(measured, c).isEmpty());
    }
}

TEST(GerberPreviewTest, ModeFollowsThePathsLastThreeCharacters) {
    const struct {
        const char* file_name;
        GbrMode mode;
    } cases[] = {{"a.gbr", GbrMode::gerber_preview},
                 {"a.GBR", GbrMode::gerber_preview},
                 {"a.Gbr", GbrMode::drill_preview},
                 {"a.drl", GbrMode::drill_preview},
                 {"a.txt", GbrMode::drill_preview}};
    for (const auto& c : cases) {
        PreviewApp app;
        app.choose_gerber(app.file(c.file_name, "X001000Y001000\n"));
        EXPECT_EQ(app.app.gerber.gbr_mode, c.mode) << c.file_name;
    }
}

TEST(GerberPreviewTest, MissingFileIsReportedAndTheFocusGoesBack) {
    PreviewApp app;
    const std::string missing = app.file("a.gbr", "") + "x";
    app.form().Edit15.set_text(missing);
    app.form().Button10.operator_click();
    EXPECT_TRUE(app.transcript_has("message: такого файла не существует\n" + missing));
    EXPECT_EQ(app.form().focused, "Edit15");
    EXPECT_FALSE(app.forms.Form2.focused);
    EXPECT_TRUE(bounds_of(app.picture(), BLUE).isEmpty());
    EXPECT_TRUE(bounds_of(app.picture(), RED).isEmpty());
}

}  // namespace
}  // namespace mirtak
