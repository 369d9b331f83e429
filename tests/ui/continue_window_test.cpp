#include "ui/continue_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ui_fixture.h"

namespace mirtak {
namespace {

QPushButton* answer_button(UiFixture& f, bool yes) {
    return f.desktop->f_stop().findChild<QPushButton*>(yes ? "Button1" : "Button2");
}

std::string question(UiFixture& f) {
    return f.desktop->f_stop().findChild<QLabel*>("Label1")->text().toStdString();
}

bool asking(UiFixture& f, const std::string& q) {
    return f.desktop->f_stop().isVisible() && question(f) == q;
}

// The STOP over the tabs: on the manual tab it is the manual STOP; on every other tab it asks
// "Продолжить ?" in the narrow continue window, and "НЕТ" stops, "ДА" goes on and stops watching
// the table size. Both release the motors afterwards.
TEST(ContinueWindowTest, StopOverTheTabsAsksAwayFromTheManualTab) {
    struct Case {
        int page;
        bool asks;
        bool yes;
    };
    const Case cases[] = {{PAGE_MANUAL, false, false},
                          {PAGE_PROGRAM, true, false},
                          {PAGE_SETTINGS, true, true},
                          {PAGE_ABOUT, true, false}};
    for (const Case& c : cases) {
        UiFixture f;
        f.show_page(c.page);
        bool asked = false;
        int width = 0;
        if (c.asks) {
            when([&] { return asking(f, "Продолжить ?"); },
                 [&] {
                     asked = true;
                     width = f.desktop->f_stop().width();
                     answer_button(f, c.yes)->click();
                 });
        }
        f.click("b_stop2");
        EXPECT_EQ(asked, c.asks) << c.page;
        if (c.asks) {
            EXPECT_EQ(width, 160);
            EXPECT_FALSE(f.desktop->f_stop().isVisible());
        }
        EXPECT_EQ(f.state().stop_flag, !c.yes) << c.page;
        EXPECT_TRUE(f.form().CheckBox19.checked()) << c.page;
        EXPECT_TRUE(f.widget<QCheckBox>("CheckBox19")->isChecked()) << c.page;
        EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff)) << c.page;
    }
}

// The table question (wide window) is open when the STOP over the tabs is pressed: the STOP is
// its answer "НЕТ", and no second question is stacked on it. A close of the window without an
// answer only makes it appear again.
TEST(ContinueWindowTest, StopWhileTheTableQuestionIsOpenAnswersItNo) {
    UiFixture f;
    f.show_page(PAGE_PROGRAM);
    f.state().pos_x = 151;  // beyond table_x: the next refresh asks
    const std::string outer = "Выход за пределы, продолжить?";
    std::vector<std::string> seen;
    bool pressed = false;
    when([&] { return asking(f, outer); },
         [&] {
             seen.push_back(outer + " " + std::to_string(f.desktop->f_stop().width()));
             f.desktop->f_stop().close();
             when([&] { return asking(f, outer); },
                  [&] {
                      seen.push_back("again");
                      f.click("b_stop2");
                      pressed = true;
                  });
         });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.desktop->f_stop().isVisible(); }, kPatienceMs));
    EXPECT_EQ(seen, (std::vector<std::string>{outer + " 320", "again"}));
    EXPECT_TRUE(f.state().stop_flag) << "answered \"НЕТ\"";
    EXPECT_TRUE(f.form().CheckBox19.checked());
    EXPECT_EQ(f.desktop->app().forms.F_stop.waiting, 0);
}

}  // namespace
}  // namespace mirtak
