/*
 * Checks what the operator sees of the tool's position: the status bar, the trace on a 2000 by
 * 2000 bitmap, its zoomed copy in the Rab_stol window and the question asked beyond the table's
 * limits. Tests write coordinates into the shared state and call view_xyz, which carries them to
 * the bar, both canvases and the limit check. A refresh draws on from where the pen stood and
 * keeps the height in trace_prev_z, so the order of refreshes matters. Answers are queued on the
 * host before the call that asks.
 */
#include "app/work_table.h"

#include <gtest/gtest.h>

#include <QColor>
#include <string>

#include "app/drawing_colours.h"
#include "app/status_texts.h"
#include "app_fixture.h"
#include "support/dxf_text.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

QColor pixel(const Canvas& c, int x, int y) {
    return c.picture().pixelColor(x, y);
}

TEST(PositionTextTest, RoundsToFourDecimalsWithoutTrailingZeros) {
    // Halves go to the even fourth decimal, judged on the decimal value and not on the double
    // behind it: 0.00015 is stored slightly below the half and 0.00025 slightly above, yet both
    // give 0.0002, where a plain printf would give 0.0001 and 0.0003. A small negative such as
    // -0.00004 loses its minus sign.
    const struct {
        double mm;
        const char* text;
    } cases[] = {
        {12.5, "12.5"},      {0, "0"},
        {-0.00004, "0"},     {0.00015, "0.0002"},
        {0.00025, "0.0002"}, {3.0 / 400, "0.0075"},
        {2.49999999, "2.5"}, {-150, "-150"},
        {0.1 + 0.2, "0.3"},  {1234.56789, "1234.5679"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(position_text(c.mm), c.text) << c.mm;
    }
}

TEST(StatusBarTest, RefreshShowsPositionAndOnlyTheTrippedSwitches) {
    AppFixture f;
    f.state().pos_x = 12.5;
    f.state().pos_z = -1;
    f.app.table.view_xyz();
    EXPECT_EQ(f.form().StatusBar1.panel(0), "X=12.5");
    EXPECT_EQ(f.form().StatusBar1.panel(1), "Y=0");
    EXPECT_EQ(f.form().StatusBar1.panel(2), "Z=-1");
    for (int panel = 3; panel <= 6; ++panel) {
        EXPECT_EQ(f.form().StatusBar1.panel(panel), " ");
    }
    EXPECT_EQ(status_bar_line(f.machine()), "X=12.5 Y=0 Z=-1 switches: none");

    f.sim->set_negative_switch(AXIS_Y, 0);
    // status_bar_line reports kY with no view_xyz in between, as it takes the machine itself; the
    // panels are read only after the next refresh.
    EXPECT_EQ(status_bar_line(f.machine()), "X=12.5 Y=0 Z=-1 switches: kY");
    f.sim->set_negative_switch(AXIS_X, 20);
    f.sim->set_negative_switch(AXIS_Z, 0);
    f.sim->set_upper_switch(AXIS_X, 0);
    f.app.table.view_xyz();
    EXPECT_EQ(f.form().StatusBar1.panel(3), "kX");
    EXPECT_EQ(f.form().StatusBar1.panel(4), "kY");
    EXPECT_EQ(f.form().StatusBar1.panel(5), "kZ");
    EXPECT_EQ(f.form().StatusBar1.panel(6), "max");
    EXPECT_EQ(status_bar_line(f.machine()), "X=12.5 Y=0 Z=-1 switches: kX, kY, kZ, max");
}

TEST(StatusBarTest, TimerRefreshesNothingWhileStopIsSet) {
    AppFixture f;
    f.state().pos_x = 5;
    f.state().stop_flag = true;
    f.app.table.Timer4Timer();
    // X=0.0000 is the text the panel starts with. A refresh at zero would write X=0, as Y shows in
    // the test above, so finding it here proves the timer left the panel alone.
    EXPECT_EQ(f.form().StatusBar1.panel(0), "X=0.0000");
    f.state().stop_flag = false;
    f.app.table.Timer4Timer();
    EXPECT_EQ(f.form().StatusBar1.panel(0), "X=5");
}

TEST(GridTest, GridEveryTenMillimetresAndTheTableOutline) {
    AppSetup setup;
    setup.table_x = 400;
    setup.table_y = 150;
    AppFixture f(setup);
    ASSERT_EQ(f.state().table_scale, 5);
    const Canvas& b = f.app.table.table_bitmap();
    EXPECT_EQ(pixel(b, 50, 125), SILVER);  // vertical line x = 50
    EXPECT_EQ(pixel(b, 25, 100), SILVER);  // horizontal line y = 100
    EXPECT_EQ(pixel(b, 25, 125), WHITE);
    EXPECT_EQ(pixel(b, 1000, 1250), BLUE);  // outline top at 2000 - 150 x 5
    EXPECT_EQ(pixel(b, 1998, 1600), BLUE);  // outline right at 400 x 5
    EXPECT_EQ(pixel(b, 2, 1600), BLUE);     // outline left
    EXPECT_EQ(pixel(b, 1000, 1150), SILVER);
    EXPECT_EQ(pixel(b, 100, 125), SILVER);   // every 50 pixels across
    EXPECT_EQ(pixel(b, 1950, 125), SILVER);  // up to the last before 2000
    EXPECT_EQ(pixel(b, 1025, 50), SILVER);   // and down
    EXPECT_EQ(pixel(b, 2, 1240), SILVER) << "the outline's left edge ends at 1250";
    EXPECT_EQ(pixel(b, 1025, 1243), WHITE) << "nothing above the outline's top but the grid";
}

// The fixture has already drawn a grid whose line at x = 0 covers (0, 0), so white there shows
// that the old grid was erased and none followed. A scale of 0 would make the spacing 10 x 0 = 0
// pixels.
TEST(GridTest, NoGridWithoutATableScale) {
    AppFixture f;
    f.state().table_scale = 0;
    f.app.table.clear_and_draw_grid();
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 0, 0), WHITE);
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 1000, 1000), WHITE);
}

TEST(TraceTest, MachinePointsOnBitmapAndImage) {
    AppSetup setup;
    setup.table_x = 400;
    setup.table_y = 150;
    AppFixture f(setup);
    // x grows with the column and y against the row: 10 x 5 = 50, and 2000 - 20 x 5 = 1900. The
    // image starts at 50 % zoom, which halves both numbers.
    EXPECT_EQ(f.app.table.bitmap_point(10, 20), QPoint(50, 1900));
    EXPECT_EQ(f.app.table.image_point(10, 20), QPoint(25, 950));
    f.state().pos_x = 10;
    f.state().pos_y = 20;
    f.app.table.view_xyz();
    EXPECT_EQ(f.app.table.table_bitmap().pen_position(), QPoint(50, 1900));
    EXPECT_EQ(f.app.table.image().pen_position(), QPoint(25, 950));
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 25, 1950), RED);
}

// Zeroing X, taking new coordinates and the drilling job's reset of X and Y change the coordinates
// without motion: the trace goes on from the new position, no line joins the old one to it.
TEST(TraceTest, ACoordinateChangeDrawsNoSegment) {
    AppSetup setup;
    setup.table_x = 400;
    setup.table_y = 150;
    AppFixture f(setup);
    TempFolder files;
    const auto red_at = [&f](double x, double y) {
        const QPoint p = f.app.table.bitmap_point(x, y);
        return pixel(f.app.table.table_bitmap(), p.x(), p.y()) == RED;
    };
    const auto at = [&f](double x, double y) {
        f.state().pos_x = x;
        f.state().pos_y = y;
        f.app.table.view_xyz();
    };
    at(100, 103);
    ASSERT_TRUE(red_at(50, 51.5)) << "a move is traced";

    // Zeroing X takes the position from (100, 103) to (0, 103). A joining segment would run level
    // through (55, 103); the diagonal of the first move is at about y = 57 there, too far away to
    // colour it.
    f.form().Button5.operator_click();
    f.app.table.view_xyz();
    EXPECT_FALSE(red_at(55, 103)) << "zero X";
    EXPECT_EQ(f.app.table.table_bitmap().pen_position(), f.app.table.bitmap_point(0, 103));

    f.form().Edit12.set_text("30");
    f.form().Edit13.set_text("7");
    f.form().Button8.operator_click();
    f.app.table.view_xyz();
    EXPECT_FALSE(red_at(15, 55)) << "new coordinates";
    at(33, 7);
    EXPECT_TRUE(red_at(32, 7)) << "the trace goes on from the new position";

    at(40, 61);
    f.form().Programs.operator_choose(1);
    f.form().name_files.set_text(files.write("none.dxf", dxf_lines("")).string());
    f.form().B_drill.operator_click();
    f.app.table.view_xyz();
    EXPECT_FALSE(red_at(21, 31)) << "the drilling job's reset";
    EXPECT_EQ(f.app.table.table_bitmap().pen_position(), f.app.table.bitmap_point(0, 0));
}

TEST(TraceTest, HoleMarkWhereTheTraceAlreadyStandsIsARedDot) {
    AppSetup setup;
    setup.table_x = 400;
    setup.table_y = 150;
    AppFixture f(setup);
    f.state().pos_x = 100;
    f.state().pos_y = 100;
    f.state().pos_z = 1;
    f.state().trace_prev_z = 1;
    f.state().travel_height = 1;
    f.app.table.view_xyz();  // the grey travel trace ends at the hole
    f.app.table.mark_hole();
    const QPoint hole = f.app.table.bitmap_point(100, 100);
    // The pen already stands at (500, 1500), so the mark has no length and shows only by its 20
    // pixel width, a dot reaching about 10 pixels out. Eight pixels is inside the dot and beyond
    // the 3 pixel travel trace, which is grey because the previous Z equals the travel height.
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), hole.x() + 8, hole.y()), RED);
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), hole.x(), hole.y() - 8), RED);
}

// The cases follow one rule: a segment is grey travel when the current Z is not 0 and the previous
// Z equals the travel height, otherwise it is red work. So 0.5 after 0.5 under a travel height of
// 1 is work, although the tool is above 0.
TEST(TraceTest, PenFollowsThePreviousAndTheCurrentHeight) {
    const struct {
        double travel_height;
        double previous_z;
        double z;
        bool travel;
    } cases[] = {
        {1, 1, 0, false},   // at Z 0: work, whatever came before
        {1, 0, 1, false},   // the refresh after one at Z 0 is work though the tool has risen
        {1, 1, 1, true},    // at the travel height: travel
        {1, 1, 0.5, true},  // coming down from the travel height: travel
        {1, 0.9999999999, 2, true},  // the previous Z is compared at 7 decimals
        {1, 0.5, 0.5, false},
        {0, 0, 1, true},  // travel height 0: every refresh away from Z 0 is travel
        {0, -1, 1, false},
    };
    for (const auto& c : cases) {
        AppFixture f;
        f.state().travel_height = c.travel_height;
        f.state().trace_prev_z = c.previous_z;
        f.state().pos_z = c.z;
        f.state().pos_x = 20;
        f.app.table.view_xyz();
        const Canvas& b = f.app.table.table_bitmap();
        const Canvas& image = f.app.table.image();
        EXPECT_EQ(b.pen_colour(), c.travel ? GREY : RED) << c.previous_z << " -> " << c.z;
        EXPECT_EQ(b.pen_width(), c.travel ? 3 : 5);
        EXPECT_EQ(image.pen_colour(), c.travel ? GREY : RED);
        // The travel pen's 3 x 50 % = 1.5 and the work pen's 5 x 50 % = 2.5 both come to 2 because
        // halves round to the even width; rounding them up would give 3 for the second.
        EXPECT_EQ(image.pen_width(), 2);  // round(1.5) and round(2.5) at 50 %
        // At 13 pixels per millimetre x = 20 ends at column 260, and 130 is halfway. The line runs
        // along y = 2000, one row below the bitmap, so only the upper part of its width shows and
        // row 1999 is the one to probe.
        EXPECT_EQ(pixel(b, 130, 2000 - 1), c.travel ? GREY : RED);
        EXPECT_DOUBLE_EQ(f.state().trace_prev_z, c.z);
    }
}

TEST(TraceTest, ImagePenWidthsFollowTheZoom) {
    AppFixture f;
    f.forms.Rab_stol.TrackBar1.set_position(100);
    f.app.table.view_xyz();
    EXPECT_EQ(f.app.table.image().pen_width(), 5);
    f.forms.Rab_stol.TrackBar1.set_position(70);
    f.app.table.mark_hole();
    EXPECT_EQ(f.app.table.image().pen_width(), 14);
    EXPECT_EQ(f.app.table.table_bitmap().pen_width(), 20);
    EXPECT_EQ(f.app.table.table_bitmap().pen_colour(), RED);
}

struct LimitCase {
    double x;
    double y;
    bool asks;
};

TEST(TableLimitTest, AsksOnlyBeyondTheUpperLimits) {
    // The comparison is strict, so 400 and 150 themselves pass, and values below 0 raise no
    // question on either axis. Only table_x is set below; the limit of 150 on y comes from the
    // fixture's defaults.
    const LimitCase cases[] = {{400.01, 0, true},   {400, 0, false}, {-5, 0, false},
                               {0, 150.0001, true}, {0, 150, false}, {0, -1, false}};
    for (const LimitCase& c : cases) {
        AppSetup setup;
        setup.table_x = 400;
        AppFixture f(setup);
        f.state().pos_x = c.x;
        f.state().pos_y = c.y;
        f.app.table.view_xyz();
        EXPECT_EQ(f.transcript_has("question: Выход за пределы, продолжить?"), c.asks)
            << c.x << ", " << c.y;
    }
}

TEST(TableLimitTest, YesStopsWatchingNoStopsTheMove) {
    AppSetup setup;
    setup.table_x = 10;
    AppFixture f(setup);
    f.state().pos_x = 11;
    f.host.queue_answer(true);
    f.app.table.view_xyz();
    // Yes unchecks CheckBox19, which switches the limit check; no leaves it checked and sets
    // stop_flag instead. The third fixture shows that with the box unchecked beforehand the same
    // position raises no question.
    EXPECT_FALSE(f.form().CheckBox19.checked());
    EXPECT_FALSE(f.state().stop_flag);

    AppFixture g(setup);
    g.state().pos_x = 11;
    g.host.queue_answer(false);
    g.app.table.view_xyz();
    EXPECT_TRUE(g.form().CheckBox19.checked());
    EXPECT_TRUE(g.state().stop_flag);

    AppFixture h(setup);
    h.form().CheckBox19.set_checked(false);
    h.state().pos_x = 11;
    h.app.table.view_xyz();
    EXPECT_FALSE(h.transcript_has("question: Выход за пределы, продолжить?"));
}

// After "НЕТ" the stopped tool stands outside the table: the refreshes that follow do not ask
// again, until the tool has been back on the table and leaves it once more.
TEST(TableLimitTest, NoIsNotAskedAgainUntilTheToolHasComeBack) {
    AppSetup setup;
    setup.table_x = 10;
    AppFixture f(setup);
    const auto questions = [&f] {
        std::size_t n = 0;
        for (const std::string& line : f.host.transcript()) {
            n += line == "question: Выход за пределы, продолжить?" ? 1 : 0;
        }
        return n;
    };
    f.state().pos_x = 11;
    f.host.queue_answer(false);
    f.app.table.view_xyz();
    // Cleared by hand so that the end of this block can show that the later refreshes, at 11 and
    // then further out at 12, neither ask nor stop again.
    f.state().stop_flag = false;
    f.app.table.view_xyz();
    f.state().pos_x = 12;
    f.app.table.view_xyz();
    EXPECT_EQ(questions(), 1u);
    EXPECT_FALSE(f.state().stop_flag);

    // 10 is the limit itself and already counts as back on the table, so the next step to 11 is a
    // new departure and asks a second time.
    f.state().pos_x = 10;
    f.app.table.view_xyz();
    f.state().pos_x = 11;
    f.host.queue_answer(false);
    f.app.table.view_xyz();
    EXPECT_EQ(questions(), 2u);
    EXPECT_TRUE(f.form().CheckBox19.checked());
}

// "ДА" to the pause question lets the job go on and leaves the table watching as it was.
TEST(TableLimitTest, YesToThePauseQuestionKeepsWatchingTheTable) {
    AppFixture f;
    f.form().PageControl1.set_active_page(PAGE_PROGRAM);
    f.host.queue_answer(true);
    f.form().b_stop2.operator_click();
    EXPECT_TRUE(f.transcript_has("question: Продолжить ?"));
    EXPECT_FALSE(f.state().stop_flag);
    EXPECT_TRUE(f.form().CheckBox19.checked());
}

TEST(WorkTableWindowTest, ZoomShowsTheBitmapScaled) {
    AppFixture f;
    f.state().pos_y = 50;
    f.app.table.view_xyz();
    f.state().pos_x = 100;
    f.app.table.view_xyz();  // a red line along y = 2000 - 650 from x = 0 to 1300
    ASSERT_EQ(pixel(f.app.table.table_bitmap(), 650, 1350), RED);

    f.forms.Rab_stol.TrackBar1.set_position(20);
    EXPECT_EQ(f.forms.Rab_stol.Label2.caption(), "20%  ");
    EXPECT_EQ(f.forms.Rab_stol.scroll_range, 400);
    EXPECT_EQ(pixel(f.app.table.image(), 1000, 1000), WHITE);  // outside the 400 x 400 copy
    // Zooming has to move the image's pen too, or the next segment would start from a point at the
    // old scale: (1300, 1350) on the bitmap is (260, 270) at 20 %.
    EXPECT_EQ(f.app.table.image().pen_position(), f.app.table.image_point(100, 50));

    f.forms.Rab_stol.TrackBar1.set_position(50);
    EXPECT_EQ(pixel(f.app.table.image(), 325, 675), RED);
    f.forms.Rab_stol.TrackBar1.set_position(100);
    EXPECT_EQ(f.forms.Rab_stol.scroll_range, 2000);
    EXPECT_EQ(pixel(f.app.table.image(), 650, 1350), RED);
    EXPECT_EQ(f.app.table.image().pen_position(), QPoint(1300, 1350));
}

// With table_scale 5 the table's outline runs along the bitmap's right and bottom edges (pixels
// 1997 to 1999) and along y 1250: at each zoom it lands on the last column and row of the copy,
// and the image is white beyond, where the copy at 100 % had left the bitmap.
TEST(WorkTableWindowTest, TheWholeBitmapFitsTheZoomedSquare) {
    const struct {
        int percent;
        int size;  // the copy's width and height, and the scroll range
        int top;   // the outline's top edge on the image
    } cases[] = {{20, 400, 250}, {50, 1000, 625}, {70, 1400, 875}, {100, 2000, 1250}};
    for (const auto& c : cases) {
        AppSetup setup;
        setup.table_x = 400;
        setup.table_y = 150;
        AppFixture f(setup);
        f.forms.Rab_stol.TrackBar1.set_position(100);
        f.forms.Rab_stol.TrackBar1.set_position(c.percent);  // from 100 %, which left no white
        const Canvas& image = f.app.table.image();
        EXPECT_EQ(f.forms.Rab_stol.scroll_range, c.size) << c.percent;
        EXPECT_EQ(pixel(image, c.size - 1, c.top + 20), BLUE) << c.percent << ": right edge";
        // Five columns right of the middle keeps clear of the grid line at bitmap column 1000: at
        // 20 % the probe is image column 205, which is bitmap column 1025.
        EXPECT_EQ(pixel(image, c.size / 2 + 5, c.size - 1), BLUE) << c.percent << ": bottom edge";
        EXPECT_EQ(pixel(image, c.size / 2 + 5, c.top), BLUE) << c.percent << ": top edge";
        if (c.size < WorkTable::BITMAP_SIZE) {
            EXPECT_EQ(pixel(image, c.size, c.top + 20), WHITE) << c.percent;
            EXPECT_EQ(pixel(image, c.size / 2 + 5, c.size), WHITE) << c.percent;
        }
    }
}

TEST(WorkTableWindowTest, ClearingErasesTheTraceAndRedrawsTheGrid) {
    AppFixture f;
    f.state().pos_x = 50;
    f.app.table.view_xyz();
    // The trace along y = 0 runs to column 50 x 13 = 650 on the bottom edge and covers the outline
    // there. Column 333 lies between the grid lines at 260 and 390, so after clearing it can show
    // only the outline, or white a few rows higher.
    ASSERT_EQ(pixel(f.app.table.table_bitmap(), 333, 1999), RED);
    f.forms.Rab_stol.Button2.operator_click();  // "очистить", as the operator clicks it
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 333, 1999), BLUE);  // the outline again
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 333, 1990), WHITE);
    EXPECT_EQ(pixel(f.app.table.table_bitmap(), 130, 500), SILVER);
}

TEST(WorkTableWindowTest, VirtualTableBoxShowsAndHidesTheWindow) {
    AppFixture f;
    ASSERT_TRUE(f.forms.Rab_stol.visible);  // created visible
    f.app.table.FormClose();
    EXPECT_FALSE(f.forms.Rab_stol.visible) << "closed before the first refresh";
    f.forms.Rab_stol.visible = true;
    // A refresh brings the window in line with CheckBox9: the box is off, so the window made
    // visible by hand is hidden again.
    f.app.table.view_xyz();
    EXPECT_FALSE(f.forms.Rab_stol.visible);
    f.form().CheckBox9.operator_click();
    EXPECT_TRUE(f.forms.Rab_stol.visible);
    EXPECT_EQ(pixel(f.app.table.image(), 65, 500), SILVER);  // grid copied in at 50 %
    f.app.table.FormClose();
    EXPECT_FALSE(f.form().CheckBox9.checked());
    EXPECT_FALSE(f.forms.Rab_stol.visible);
}

TEST(WorkTableWindowTest, JobRefreshEmptiesTheImageAndCopiesTheBitmapIn) {
    AppFixture f;
    f.state().pos_x = 50;
    f.app.table.view_xyz();
    f.app.table.refresh_for_job();
    EXPECT_EQ(pixel(f.app.table.image(), 166, 999), RED);
    EXPECT_EQ(pixel(f.app.table.image(), 1500, 1500), WHITE);
}

}  // namespace
}  // namespace mirtak
