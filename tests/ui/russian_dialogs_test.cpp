#include "ui/russian_dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// The buttons and texts of Qt's own dialogs speak the interface's language.
TEST(RussianDialogsTest, QtsOwnButtonsAreInRussian) {
    test_application();
    ASSERT_TRUE(use_russian_dialogs()) << "Qt's Russian translations are not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open").toStdString(), "&Открыть");
    // The kind of a folder in the file dialog's list, which the shipped translation lacks.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder").toStdString(),
              "Папка");
}

}  // namespace
}  // namespace mirtak
