#include <gtest/gtest.h>

#include <QScreen>
#include <fstream>

#include "ui_fixture.h"

namespace mirtak {
namespace {

struct Asking {
    const char* name;
    int tab;
    const char* button;
};

// Each "Просмотр" as the operator clicks it, with its tab's file named.
const Asking kAskings[] = {
    {"DXF", PAGE_DXF, "Call_V_render"},
    {"Gerber", PAGE_GERBER, "Button10"},
};

void name_example_files(UiFixture& f) {
    f.show_page(PAGE_PROGRAM);
    f.form().name_files.set_text(std::string(MIRTAK_EXAMPLES) + "/drawing.dxf");
    f.form().Edit15.set_text(std::string(MIRTAK_EXAMPLES) + "/board.gbr");
}

// The preview on the screen is the picture the preview drew, and it fills the client area.
void expect_picture_fills_window(UiFixture& f, const char* name) {
    TForm2& window = f.desktop->form2();
    auto* image = window.findChild<QWidget*>("Image1");
    const QImage& picture = f.desktop->app().preview.picture();
    EXPECT_EQ(image->geometry(), window.rect()) << name;
    EXPECT_EQ(picture.size(), window.size()) << name;
    EXPECT_EQ(image->grab().toImage().convertToFormat(picture.format()), picture) << name;
}

// Shown by a preview at its outer size of 300 x 200, right of the main window, the picture made at
// the window's size; resized, the next preview is made at the new size; closed and asked again,
// the window is back at 300 x 200 and the new picture fills it, whichever preview asks.
TEST(PreviewWindowTest, EachPreviewFillsTheWindowAtTheSizeItIsShownAt) {
    for (const Asking& a : kAskings) {
        UiFixture f;
        name_example_files(f);
        f.form().PageControl2.set_active_page(a.tab);
        TForm2& window = f.desktop->form2();
        f.click(a.button);
        ASSERT_TRUE(window.isVisible()) << a.name;
        EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200)) << a.name;
        EXPECT_EQ(window.frameGeometry().topLeft(),
                  f.desktop->form1().frameGeometry().topRight() + QPoint(1, 0))
            << a.name << ": right of the main window";
        expect_picture_fills_window(f, a.name);

        window.resize(500, 400);
        f.click(a.button);
        expect_picture_fills_window(f, a.name);

        window.close();
        EXPECT_FALSE(f.desktop->app().forms.Form2.visible) << a.name;
        f.click(a.button);
        ASSERT_TRUE(window.isVisible()) << a.name;
        EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200)) << a.name;
        expect_picture_fills_window(f, a.name);
    }
}

// Each preview's estimate reaches the window's title with the refresh, while the window is shown.
TEST(PreviewWindowTest, TheTitleShowsThePreviewedJobsEstimate) {
    for (const Asking& a : kAskings) {
        UiFixture f;
        name_example_files(f);
        f.form().PageControl2.set_active_page(a.tab);
        f.click(a.button);
        TForm2& window = f.desktop->form2();
        EXPECT_TRUE(QTest::qWaitFor(
            [&window] {
                return window.windowTitle().startsWith(QString::fromUtf8("Просмотр файла — "));
            },
            kPatienceMs))
            << a.name << ": " << window.windowTitle().toStdString();
        EXPECT_EQ(window.windowTitle().toStdString(), f.desktop->app().forms.Form2.caption)
            << a.name;
    }
}

// While a Gerber job runs, the Gerber tab's "Просмотр" and "холостые перемещ" are refused: the
// window keeps the picture it had, and the machine makes exactly the moves of the job run alone.
TEST(PreviewWindowTest, PreviewsAskedDuringAJobLeaveTheJobAlone) {
    std::vector<std::uint8_t> alone;
    for (const bool ask : {false, true}) {
        UiFixture f(UiFixture::cfg_with_steps_per_mm(40));
        const std::filesystem::path gbr = f.dir() / "b.gbr";
        std::ofstream(gbr) << "G54D10*\nX0Y0D02*\nX300Y0D01*\nX300Y200D01*\n";
        f.show_page(PAGE_PROGRAM);
        f.form().Programs.operator_choose(0);
        f.form().PageControl2.set_active_page(PAGE_GERBER);
        f.form().Edit15.set_text(gbr.string());
        for (Edit* speed :
             {&f.form().e_sped, &f.form().e_sped2, &f.form().e_sped_dow, &f.form().e_sped_up}) {
            speed->set_text("20");
        }
        const QImage before = f.desktop->app().preview.picture();
        bool asked = false;
        if (ask) {
            when([&] { return f.state().pos_x > 1; },
                 [&] {
                     f.click("Button10");
                     f.click("CheckBox14");
                     asked = true;
                 });
        }
        f.click("B_risov");

        EXPECT_EQ(asked, ask);
        EXPECT_EQ(f.desktop->app().preview.picture(), before);
        EXPECT_FALSE(f.desktop->app().forms.Form2.focused);
        EXPECT_EQ(f.sim->axis(AXIS_X).steps, 2 * 3 * 40) << "3 mm out and back";
        EXPECT_EQ(f.sim->axis(AXIS_Y).steps, 2 * 2 * 40) << "2 mm out and back";
        if (ask) {
            EXPECT_EQ(f.data_writes(), alone);
        } else {
            alone = f.data_writes();
        }
    }
}

}  // namespace
}  // namespace mirtak
