#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMessageBox>

#include "core/message.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

// A box of a short text, as the aperture change shows, is wide enough for its whole caption in a
// title bar beside the title buttons, and the program's windows carry its icon even where it has
// not been installed.
TEST(MessageBoxesTest, AShortBoxShowsItsWholeCaptionAndTheWindowsTheirIcon) {
    UiFixture f;
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(f.desktop->form1().windowIcon().isNull());
    int width = 0;
    int caption = 0;
    when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             width = box->width();
             caption = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
             box->accept();
         });
    f.desktop->host().message_box("Смена апертуры", kApplicationTitle);
    ASSERT_GT(caption, 0);
    EXPECT_GE(width, caption + 100);
}

}  // namespace
}  // namespace mirtak
