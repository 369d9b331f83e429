// The job edits kept in rez.ini: the load and save buttons of the program tab, and the load at
// start-up.

#include "app/job_edits_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_startup.h"
#include "app/wiring.h"
#include "core/config.h"
#include "core/handler_guard.h"
#include "core/headless_host.h"
#include "core/settings_lock.h"
#include "port/channel_factory.h"
#include "support/machine_in_folder.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST(JobEditsFileTest, LoadFillsTheJobEditsOnlyAsText) {
    MachineInFolder t;
    t.folder.write("rez.ini", "[REZ]\r\nPero=3,5\r\nsped=abc\r\nglubs=\r\n");
    t.f.e_sped2.set_text("9");
    t.s.travel_height = 1;
    SpeedButton1Click(t.machine);
    EXPECT_EQ(t.f.e_pero.text(), "3,5");
    EXPECT_EQ(t.f.e_sped.text(), "abc");
    EXPECT_EQ(t.f.e_sped2.text(), "2");  // absent: the default
    EXPECT_EQ(t.f.e_sped_dow.text(), "2");
    EXPECT_EQ(t.f.e_sped_up.text(), "2");
    EXPECT_EQ(t.f.e_glubs.text(), "");
    EXPECT_EQ(t.s.travel_height, 1);
    EXPECT_TRUE(t.host.transcript().empty());
}

TEST(JobEditsFileTest, LoadWithoutTheFileIsSilent) {
    MachineInFolder t;
    t.f.e_pero.set_text("7");
    EXPECT_TRUE(guarded(t.host, [&t] { SpeedButton1Click(t.machine); }));
    EXPECT_EQ(t.f.e_pero.text(), "7");
    EXPECT_TRUE(t.host.transcript().empty());
    EXPECT_FALSE(fs::exists(t.folder.path() / "rez.ini"));
}

TEST(JobEditsFileTest, SaveStoresTheTextsAsTypedAndCreatesTheFile) {
    MachineInFolder t;
    t.f.e_sped.set_text("быстро");
    t.f.e_pero.set_text("3,5");
    SpeedButton2Click(t.machine);
    EXPECT_EQ(t.folder.read("rez.ini"),
              "[rez]\nsped=быстро\nsped2=2\nsped_dow=2\nsped_up=2\npero=3,5\nglubs=1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.folder.path()), fs::directory_iterator()), 1);

    // The letters are found out only when a job starts.
    EXPECT_FALSE(guarded(t.host, [&t] { get_rejim(t.machine); }));
    EXPECT_EQ(t.host.transcript().size(), 1u);
}

TEST(JobEditsFileTest, SaveIntoAnExistingFileKeepsItsOtherLines) {
    MachineInFolder t;
    t.folder.write("rez.ini", "; speeds\r\n[rez]\r\nsped=5\r\nold=1\r\n");
    SpeedButton2Click(t.machine);
    EXPECT_EQ(t.folder.read("rez.ini"),
              "; "
              "speeds\r\n[rez]\r\nsped=2\r\nold=1\r\nsped2=2\r\nsped_dow=2\r\nsped_up=2\r\npero="
              "1\r\nglubs=1\r\n");
}

// A save while another program's save holds the settings folder is refused, naming the file, and
// changes nothing.
TEST(JobEditsFileTest, ASaveThatCannotHaveTheLockChangesNothing) {
    MachineInFolder t;
    t.folder.write("rez.ini", "[rez]\nsped=7\n");
    t.f.e_sped.set_text("9");
    const SettingsLock other(t.machine.rez_path(), SettingsLock::Use::save);
    ASSERT_EQ(other.refusal(), "");
    SpeedButton2Click(t.machine);
    EXPECT_EQ(t.host.transcript(),
              std::vector<std::string>{"message: Файл «" + t.machine.rez_path().string() +
                                       "» сейчас сохраняет другая программа: настройки не "
                                       "сохранены"});
    EXPECT_EQ(t.folder.read("rez.ini"), "[rez]\nsped=7\n");
}

// The program started from a folder whose rez.ini the test wrote first.
class StartedProgram {
  public:
    explicit StartedProgram(const std::function<void(TempFolder&)>& files) {
        folder_.write("cfg.ini", "[SOME]\n");
        files(folder_);
        app_ = std::make_unique<App>(forms, host, folder_.path(), [] {
            return std::make_unique<TLptPortConnection>(make_simulated_channel());
        });
        wire_controls(*app_);
        FormCreate(*app_);
    }

    MainForm& form() { return app_->machine.form; }
    MachineState& state() { return app_->machine.state; }

    Forms forms;
    HeadlessHost host;

  private:
    TempFolder folder_;
    std::unique_ptr<App> app_;
};

// The edits come from the file after the travel height was taken from the form's edit, and before
// the last choices, whose kind of program shows its job button.
TEST(JobEditsFileTest, StartUpLoadsTheEditsButTakesTheTravelHeightFromTheForm) {
    StartedProgram p(
        [](TempFolder& f) { f.write("rez.ini", "[rez]\npero=5\nsped=3\nprogram=сверление\n"); });
    EXPECT_EQ(p.form().e_pero.text(), "5");
    EXPECT_EQ(p.form().e_sped.text(), "3");
    EXPECT_EQ(p.form().e_sped2.text(), "2");
    EXPECT_EQ(p.state().travel_height, 1);
    EXPECT_EQ(p.form().Programs.item_index(), 1);
    EXPECT_TRUE(p.form().B_drill.visible());
    EXPECT_TRUE(p.host.transcript().empty());
}

// A rez.ini that cannot be read is told once, and nothing is taken from it.
TEST(JobEditsFileTest, AnUnreadableFileAtStartUpIsToldOnce) {
    StartedProgram p([](TempFolder& f) { fs::create_directory(f.path() / "rez.ini"); });
    ASSERT_EQ(p.host.transcript().size(), 1u);
    EXPECT_TRUE(p.host.transcript()[0].starts_with("error: ")) << p.host.transcript()[0];
    EXPECT_EQ(p.form().e_pero.text(), "1");
    EXPECT_EQ(p.form().Programs.item_index(), -1);
}

}  // namespace
}  // namespace mirtak
