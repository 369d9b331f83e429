#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "ui/cnc_run.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

// What the window shows once the given file is taken: the tabs and the two file names.
struct Shown {
    int tab = -1;
    int file_tab = -1;
    std::string drawing;
    std::string board;
};

// mirtak-cnc with a file on its command line, as a file manager's "open with" starts it: once the
// window is up, the file stands in the file edit of the tab of its kind, and that tab is showing.
Shown shown_with(const std::string& file) {
    test_application();
    TempFolder settings;
    settings.write("cfg.ini",
                   "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n");
    CncOptions options;
    options.port = PortChoice::Sim;
    options.dir = settings.path().string();
    options.file = file;
    options.inline_motion = true;
    CncRun run(options, nullptr);
    Shown shown;
    QTimer poll;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget& window = run.desktop().form1();
        const auto* drawing = window.findChild<QLineEdit*>("name_files");
        const auto* board = window.findChild<QLineEdit*>("Edit15");
        if (drawing->text().toStdString() != file && board->text().toStdString() != file &&
            std::chrono::steady_clock::now() < deadline) {
            return;
        }
        poll.stop();
        shown = {window.findChild<QTabWidget*>("PageControl1")->currentIndex(),
                 window.findChild<QTabWidget*>("PageControl2")->currentIndex(),
                 drawing->text().toStdString(), board->text().toStdString()};
        run.desktop().request_close();
    });
    poll.start(10);
    EXPECT_EQ(run.run(), 0) << file;
    return shown;
}

TEST(GivenFileTest, TheWindowOpensAFileOnTheTabOfItsKind) {
    const std::string examples = MIRTAK_EXAMPLES;
    const Shown drawing = shown_with(examples + "/drawing.dxf");
    EXPECT_EQ(drawing.tab, PAGE_PROGRAM);
    EXPECT_EQ(drawing.file_tab, PAGE_DXF);
    EXPECT_EQ(drawing.drawing, examples + "/drawing.dxf");

    for (const char* name : {"/board.gbr", "/board.drl"}) {
        const Shown board = shown_with(examples + name);
        EXPECT_EQ(board.tab, PAGE_PROGRAM) << name;
        EXPECT_EQ(board.file_tab, PAGE_GERBER) << name;
        EXPECT_EQ(board.board, examples + name);
        EXPECT_NE(board.drawing, examples + name);
    }
}

}  // namespace
}  // namespace mirtak
