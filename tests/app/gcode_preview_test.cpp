// The G-code page's preview: the program's feeds red and rapids grey over the work table, fitted
// to the preview window's 300 x 200 picture with the table.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "app/drawing_colours.h"
#include "app_fixture.h"

namespace mirtak {
namespace {

// The G-code page of the program on the simulated machine, its table 150 x 150 mm.
class GcodePreviewApp : public AppFixture {
  public:
    GcodePreviewApp() {
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().PageControl2.set_active_page(PAGE_GCODE);
    }

    // The program chosen with the page's file button, which previews it.
    std::string choose(const std::string& text) {
        const std::string path = (files_.path() / "job.nc").string();
        std::ofstream(path, std::ios::binary) << text;
        form().OpenFile.file_name = path;
        form().B_gcode_file.operator_click();
        return path;
    }

    bool near(int x, int y, const QColor& colour) const {
        const QImage& p = app.preview.picture();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (p.valid(x + dx, y + dy) && p.pixelColor(x + dx, y + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    TempFolder files_;
};

struct Look {
    const char* what;
    int x;
    int y;
    QColor colour;
    bool present;
};

TEST(GcodePreviewTest, DrawsFeedsRedAndRapidsGreyOverTheTable) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<Look> looks;
    };
    // Inside the table the table decides the fit: 200 / (150 + 10) = 1.25 pixels per mm, the
    // origin on the lowest row of the picture's left edge.
    const auto px = [](double mm) { return static_cast<int>(std::nearbyint(mm * 1.25)); };
    const auto row = [&px](double mm) { return 199 - px(mm); };
    const std::vector<Case> cases = {
        {"inside the table",
         "G0 X40 Y40\nG1 X120 Y40 F300\nG2 X120 Y100 I0 J30\nM2\n",
         {
             {"the rapid from the origin", px(20), row(20), GREY, true},
             {"the feed", px(80), row(40), RED, true},
             {"the clockwise arc through its west", px(90), row(70), RED, true},
             {"no arc on its east", px(150), row(70), RED, false},
             {"the table's upper edge", px(75), row(150), BLACK, true},
             {"the table's right edge", px(150), row(75), BLACK, true},
             {"nothing beyond the table", 250, row(75), BLACK, false},
         }},
        // A program beyond the table widens the fit: 300 / (300 + 10) pixels per mm.
        {"beyond the table",
         "G0 X300\nG1 Y100 F600\nM2\n",
         {
             {"the rapid along X", 150, 199, GREY, true},
             {"the feed at X 300", 290, 199 - 48, RED, true},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GcodePreviewApp f;
        f.choose(c.program);
        EXPECT_TRUE(f.forms.Form2.visible);
        EXPECT_TRUE(f.host.transcript().empty()) << f.host.transcript().front();
        for (const Look& l : c.looks) {
            EXPECT_EQ(f.near(l.x, l.y, l.colour), l.present) << l.what;
        }
        EXPECT_TRUE(f.data_writes().empty()) << "nothing moves";
    }
}

TEST(GcodePreviewTest, ARefusedLineEndsTheDrawingWithItsLineAndWord) {
    GcodePreviewApp f;
    const std::string path = f.choose("G0 X40\nG1 X80\nG0 X100 Y100\n");
    EXPECT_TRUE(f.transcript_has("error: «" + path +
                                 "», строка 2, «G1»: подача F не задана: рабочему перемещению "
                                 "нужна скорость"));
    EXPECT_TRUE(f.near(25, 199, GREY)) << "drawn up to the refused line";
    EXPECT_FALSE(f.near(125, 74, GREY)) << "nothing after it";
}

TEST(GcodePreviewTest, AMissingProgramIsToldAndTheViewButtonWaitsForAJob) {
    GcodePreviewApp f;
    f.form().name_gcode.set_text(f.choose("G0 X40\n") + "x");
    f.form().B_gcode_view.operator_click();
    EXPECT_TRUE(
        f.transcript_has("message: такого файла не существует\n" + f.form().name_gcode.text()));
    EXPECT_EQ(f.form().focused, "name_gcode");
    const int drawings = f.forms.Form2.drawings;
    f.state().job_running = true;
    f.form().B_gcode_view.operator_click();
    EXPECT_EQ(f.forms.Form2.drawings, drawings);
}

}  // namespace
}  // namespace mirtak
