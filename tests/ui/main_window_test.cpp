#include "ui/main_window.h"
#include "app/job_status.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "ui/work_table_window.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

// A widget's kind, place in its parent, and what it shows.
struct Placed {
    const char* name;
    QRect place;
    const char* shows;  // caption or text; nullptr: not compared
};

std::string shown_text(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text().toStdString();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text().toStdString();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->displayText().toStdString();
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        return c->currentText().toStdString();
    }
    return {};
}

TEST(MainWindowTest, EachTabShowsItsControlsInPlace) {
    UiFixture f;
    const Placed sample[] = {
        {"b_stop2", {340, 388, 57, 41}, "STOP"},
        {"StatusBar1", {0, 430, 402, 21}, nullptr},
        // "Ручное "
        {"Gauge1", {4, 0, 249, 13}, nullptr},
        {"TrackBar1", {4, 32, 253, 37}, nullptr},
        {"Edit9", {24, 16, 57, 21}, "0,0"},
        {"BitBtn1", {88, 52, 29, 21}, "OK"},
        {"Button8", {88, 52, 29, 21}, "ОК"},
        {"Button2", {4, 232, 73, 25}, "ДОМОЙ"},
        {"B_stop", {36, 300, 57, 33}, "STOP"},
        {"B_z_down", {148, 336, 33, 33}, ""},
        {"Button7", {156, 384, 81, 17}, ">0<"},
        {"Label5", {192, 72, -1, -1}, "1 шаг"},
        // "По программе"
        {"Programs", {88, 0, 113, 21}, "<выбери>"},
        {"PageControl2", {4, 140, 217, 229}, nullptr},
        {"name_files", {4, 0, 157, 22}, "d:\\step\\dxf\\1.dxf"},
        {"Call_V_render", {116, 16, 65, 21}, "Просмотр"},
        {"MaskEdit1", {124, 148, 16, 21}, "2"},
        {"d_mark", {124, 104, 25, 21}, "0,5"},
        {"Button10", {132, 152, 75, 17}, "Просмотр"},
        {"off_drv", {232, 244, -1, 16}, "откл. двигателей после "},
        {"Label25", {180, 64, -1, -1}, "мм/с"},
        {"Label17", {0, 104, -1, -1}, "глуб. отв."},
        {"Label26", {120, 104, -1, -1}, "мм"},
        {"Label19", {4, 148, -1, -1}, "знаков после запятой"},
        {"Label16", {4, 104, -1, -1}, "Диаметр маркера, мм"},
        // "Настройка"
        {"ComboBox1", {8, 5, 57, 21}, "$378"},
        {"Edit3", {348, 48, 41, 21}, "400"},
        {"Edit8", {348, 72, 41, 21}, "50"},
        {"Button9", {248, 180, 135, 17}, "Применить/сохранить"},
        {"GroupBox6", {4, 264, 273, 81}, nullptr},
        {"Gauge9", {124, 32, 13, 13}, nullptr},
        {"CheckBox8", {128, 32, 17, 17}, ""},
        {"Button4", {184, 28, 81, 21}, "передать в lpt"},
        // "   ?"
        {"Memo1", {4, 8, 381, 249}, nullptr},
        {"Image2", {36, 264, 305, 129}, nullptr},
    };
    for (const Placed& p : sample) {
        QWidget* w = f.widget(p.name);
        ASSERT_NE(w, nullptr);
        const QRect g = w->geometry();
        EXPECT_EQ(g.topLeft(), p.place.topLeft()) << p.name;
        if (p.place.width() >= 0) {
            EXPECT_EQ(g.width(), p.place.width()) << p.name;
        }
        if (p.place.height() >= 0) {
            EXPECT_EQ(g.height(), p.place.height()) << p.name;
        }
        if (p.shows != nullptr) {
            EXPECT_EQ(shown_text(w), p.shows) << p.name;
        }
    }

    TForm1& window = f.desktop->form1();
    EXPECT_TRUE(window.windowTitle().startsWith("Mirtak-cnc-7.3"));
    EXPECT_TRUE(window.windowTitle().endsWith("sim")) << "the port channel is shown";
    // The finished job's line is read whole in the title; its panel has room for a few letters.
    StatusBar& bar = f.desktop->machine().form.StatusBar1;
    bar.set_panel(kJobStatusPanel, "готово 1:05");
    EXPECT_TRUE(window.windowTitle().endsWith("sim — готово 1:05"))
        << window.windowTitle().toStdString();
    bar.set_panel(kJobStatusPanel, "");
    EXPECT_TRUE(window.windowTitle().endsWith("sim"));
    EXPECT_EQ(window.size(), QSize(402, 451));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the window is not resizable";
    auto* pages = f.widget<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Ручное ");
    EXPECT_EQ(pages->tabText(1), "По программе");
    EXPECT_EQ(pages->tabText(2), "Настройка");
    EXPECT_EQ(pages->tabText(3), "   ?");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(f.widget<QSlider>("TrackBar1")->value(), 30);
    EXPECT_EQ(f.widget<QSlider>("TrackBar2")->maximum(), 12);
    EXPECT_EQ(f.widget<QSpinBox>("SpinEdit1")->value(), 500);
    EXPECT_EQ(f.widget<QComboBox>("Programs")->count(), 3);
    EXPECT_TRUE(f.widget<QCheckBox>("off_dv_ru")->isChecked());
    EXPECT_TRUE(f.widget<QCheckBox>("CheckBox19")->isChecked());
    EXPECT_FALSE(f.widget<QCheckBox>("CheckBox9")->isChecked());
    EXPECT_TRUE(f.widget<QPlainTextEdit>("Memo1")->toPlainText().contains(
        "Программа для управления самодельным станком с ЧПУ."));
    for (const char* hidden : {"B_risov", "B_drill", "e_glubs", "Label17", "Label26"}) {
        EXPECT_TRUE(f.widget(hidden)->isHidden()) << hidden;
    }
    EXPECT_EQ(f.widget<QLabel>("Label46")->geometry().right(), 217)
        << "the speed stays clear of its unit";
    auto* apertures = f.widget<QTableWidget>("StringGrid1");
    ASSERT_EQ(apertures->columnCount(), 4);
    EXPECT_EQ(apertures->rowCount(), 50);
    const int column_widths[] = {54, 37, 33, 48};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(apertures->columnWidth(column), column_widths[column]) << column;
    }
    EXPECT_EQ(apertures->rowHeight(1), 15);
}

// Every control of the form model has its widget of the same name (the file dialog and the
// timers are no widgets).
TEST(MainWindowTest, EveryControlOfTheModelHasItsWidget) {
    UiFixture f;
    for (const Control* c : f.form().controls()) {
        if (dynamic_cast<const FileDialog*>(c) == nullptr &&
            dynamic_cast<const Timer*>(c) == nullptr) {
            EXPECT_NE(f.desktop->form1().findChild<QWidget*>(QString::fromStdString(c->name())),
                      nullptr)
                << c->name();
        }
    }
}

// Whatever changes a control, from code or by the operator, the widget and the model agree and
// the control's handler has run.
TEST(FormSeamTest, WidgetsAndModelFollowEachOther) {
    UiFixture f;
    // From code: a check box runs its click handler once (the work table window appears).
    f.form().CheckBox9.set_checked(true);
    EXPECT_TRUE(f.widget<QCheckBox>("CheckBox9")->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&f] { return f.desktop->rab_stol().isVisible(); }, kPatienceMs));
    // By the operator: the click handler hides it again.
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    EXPECT_FALSE(f.form().CheckBox9.checked());
    EXPECT_FALSE(f.desktop->rab_stol().isVisible());

    // A slider moved by the operator runs its change handler; one set from code moves the widget.
    f.show_page(PAGE_MANUAL);
    f.widget<QSlider>("TrackBar2")->setValue(7);
    EXPECT_EQ(f.form().TrackBar2.position(), 7);
    EXPECT_EQ(f.widget<QLabel>("Label5")->text(),
              QString::fromStdString(f.form().Label5.caption()));
    f.form().TrackBar1.set_position(70);
    EXPECT_EQ(f.widget<QSlider>("TrackBar1")->value(), 70);
    EXPECT_EQ(f.widget<QLabel>("Label46")->text(), "7");

    // Typed text reaches the model; a masked edit keeps its digits without the comma.
    f.show_page(PAGE_PROGRAM);
    f.form().PageControl2.set_active_page(PAGE_GERBER);
    EXPECT_EQ(f.widget<QTabWidget>("PageControl2")->currentIndex(), PAGE_GERBER);
    auto* d_mark = f.widget<QLineEdit>("d_mark");
    d_mark->setFocus();
    d_mark->setCursorPosition(0);
    QTest::keyClicks(d_mark, "12");
    EXPECT_EQ(f.form().d_mark.text(), "12");
    EXPECT_EQ(d_mark->displayText(), "1,2");

    // The automatic spindle takes the hand switch away: enabled state follows the model.
    f.click("CheckBox11");
    EXPECT_FALSE(f.widget("CheckBox10")->isEnabled());
    f.click("CheckBox11");
    EXPECT_TRUE(f.widget("CheckBox10")->isEnabled());

    // Choosing a kind of program shows its button.
    auto* programs = f.widget<QComboBox>("Programs");
    programs->setCurrentIndex(1);
    emit programs->activated(1);
    EXPECT_EQ(f.form().Programs.item_index(), 1);
    EXPECT_FALSE(f.widget("B_drill")->isHidden());
    EXPECT_TRUE(f.widget("B_risov")->isHidden());
    EXPECT_FALSE(f.widget("e_glubs")->isHidden());

    // The handlers' focus is the window's: a missing DXF file puts it on name_files.
    f.form().PageControl2.set_active_page(PAGE_DXF);
    f.widget("e_sped")->setFocus();
    EXPECT_EQ(f.form().focused, "e_sped");
    f.form().name_files.set_text((f.dir() / "none.dxf").string());
    std::string message;
    UiFixture::close_next_box(&message);
    f.click("Call_V_render");
    EXPECT_EQ(message, "такого файла не существует\n" + (f.dir() / "none.dxf").string());
    EXPECT_EQ(f.desktop->form1().focusWidget(), f.widget("name_files"));
}

// The windows own their platform windows and nothing inside them does: a native child is
// repainted and flushed apart from its window, which during a run holds the interface thread for
// longer at every repaint. The preview is made with its window before it is shown, which must not
// make the main window's other children native with it.
TEST(SecondaryWindowsTest, OnlyTheWindowsHaveNativeWindows) {
    UiFixture f;
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    f.desktop->app().forms.Form2.visible = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.desktop->form2().isVisible(); }, kPatienceMs));
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isWindow()) {
            EXPECT_EQ(w->internalWinId(), 0u)
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
}

TEST(SecondaryWindowsTest, WorkTableAndPreviewWindowsShowAndHideAsTheModelSays) {
    UiFixture f;
    TRab_stol& table = f.desktop->rab_stol();
    // Not shown while "Виртуальный стол" is off, not even before the first refresh.
    EXPECT_FALSE(table.isVisible());
    QTest::qWait(400);
    EXPECT_FALSE(table.isVisible());

    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    ASSERT_TRUE(table.isVisible());
    EXPECT_EQ(table.size(), QSize(594, 613));
    auto* scroll = table.findChild<QScrollArea*>("ScrollBox1");
    EXPECT_EQ(scroll->widget()->size(), QSize(2000, 2000));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 523) << "scrolled down at start";
    auto* zoom = table.findChild<QSlider*>("TrackBar1");
    zoom->setValue(20);
    EXPECT_EQ(table.findChild<QLabel*>("Label2")->text(), "20%  ");
    EXPECT_EQ(table.findChild<QWidget*>("Image1")->size(), QSize(400, 400));
    table.close();
    EXPECT_FALSE(f.form().CheckBox9.checked()) << "closing unchecks \"Виртуальный стол\"";
    EXPECT_FALSE(f.widget<QCheckBox>("CheckBox9")->isChecked());

    QWidget& preview = f.desktop->form2();
    EXPECT_FALSE(preview.isVisible());
    // A plain field of the model is followed at the next event the program handles (a timer).
    f.desktop->app().forms.Form2.visible = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.isVisible(); }, kPatienceMs));
    EXPECT_EQ(preview.frameGeometry().size(), QSize(300, 200));
    EXPECT_EQ(f.desktop->app().forms.Form2.width, preview.width());
    preview.resize(500, 400);
    EXPECT_EQ(f.desktop->app().forms.Form2.width, 500);
    preview.close();
    EXPECT_FALSE(f.desktop->app().forms.Form2.visible);
    f.desktop->app().forms.Form2.visible = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.isVisible(); }, kPatienceMs));
    EXPECT_EQ(preview.frameGeometry().size(), QSize(300, 200)) << "shown again at 300 x 200";
}

}  // namespace
}  // namespace mirtak
