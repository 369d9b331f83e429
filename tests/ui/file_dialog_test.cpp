/*
 * Opens the real file dialog on a temporary folder and inspects it from inside. The check is
 * registered first, because the call that opens the dialog returns only when the dialog is closed;
 * it runs while the dialog is the active modal widget, reads the list's model and header, then
 * rejects the dialog, which lets the call return an empty name.
 */
#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <fstream>

#include "ui/russian_dialogs.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

// The file dialog lists a folder and a file with every column readable: the kinds in Russian,
// and the size, type and date columns each as wide as the widest of their texts.
TEST(FileDialogTest, ListsEntriesInRussianWithRoomForEachColumn) {
    test_application();
    ASSERT_TRUE(use_russian_dialogs());
    const TempFolder dir;
    std::filesystem::create_directory(dir.path() / "boards");
    std::ofstream(dir.path() / "a_long_drawing_name.dxf") << "0\nEOF\n";
    // A failed ASSERT leaves only the lambda, not the test, so this flag shows that the checks
    // were reached and run to their end.
    bool checked = false;
    when([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
             auto* list = dialog->findChild<QTreeView*>();
             ASSERT_NE(list, nullptr);
             // The dialog's model reads the folder in the background, so the two rows may not be
             // there at first.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return list->model()->rowCount(list->rootIndex()) == 2; }, kPatienceMs));
             const QAbstractItemModel& model = *list->model();
             // The row of the folder is looked up, so the test does not depend on the sort order.
             const int folder =
                 model.index(0, 0, list->rootIndex()).data().toString() == "boards" ? 0 : 1;
             EXPECT_EQ(model.index(folder, 2, list->rootIndex()).data().toString().toStdString(),
                       "Папка");
             const QHeaderView& header = *list->header();
             for (int row = 0; row < 2; ++row) {
                 // Starts at 1 to leave out the name column, which need not fit a long name.
                 for (int column = 1; column < header.count(); ++column) {
                     const QString text =
                         model.index(row, column, list->rootIndex()).data().toString();
                     EXPECT_TRUE(QTest::qWaitFor(
                         [&] {
                             // Strictly less: a text 60 px wide needs a column of at least 61.
                             return list->fontMetrics().horizontalAdvance(text) <
                                    header.sectionSize(column);
                         },
                         kPatienceMs))
                         << text.toStdString() << " in " << header.sectionSize(column) << " px";
                 }
             }
             checked = true;
             dialog->reject();
         });
    EXPECT_TRUE(
        choose_file_to_open(nullptr, QString::fromStdString(dir.path().string()), "файлы (*.dxf)")
            .isEmpty());
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace mirtak
