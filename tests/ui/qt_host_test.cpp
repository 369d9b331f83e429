#include "ui/qt_host.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// The file kinds of the job tabs, as the file-open dialog's filter: one entry per kind.
TEST(QtHostTest, FileFiltersBecomeQtFilters) {
    const std::pair<const char*, const char*> cases[] = {
        {"файлы AutoCad DXF|*.dxf|", "файлы AutoCad DXF (*.dxf)"},
        {"файлы Gerber RS274 GBR|*.gbr|", "файлы Gerber RS274 GBR (*.gbr)"},
        {"файл сверления DRL |*.drl|", "файл сверления DRL (*.drl)"},
        {"DXF|*.dxf|все|*.*", "DXF (*.dxf);;все (*.*)"},
        {"", ""},
    };
    for (const auto& [filter, qt] : cases) {
        EXPECT_EQ(qt_file_filter(filter).toStdString(), qt) << filter;
    }
}

// A message shown at start-up, before the main window is on the screen (here: no cfg.ini), stands
// in the middle of the screen, not over the corner where the hidden window would be.
TEST(QtHostTest, AMessageBeforeTheWindowShowsStandsInTheMiddleOfTheScreen) {
    test_application();
    const TempFolder empty;
    QPoint box_centre;
    std::string text;
    when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             box_centre = box->frameGeometry().center();
             text = box->text().toStdString();
             box->accept();
         });
    const Desktop desktop(empty.path(), RunPort{make_simulated_channel()});
    ASSERT_EQ(text, "Фай конфигурации отсутствует\n" + (empty.path() / "cfg.ini").string());
    const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((box_centre - screen_centre).manhattanLength(), 2)
        << box_centre.x() << "," << box_centre.y();
}

}  // namespace
}  // namespace mirtak
