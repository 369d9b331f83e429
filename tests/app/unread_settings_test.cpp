// Nothing moves on settings that could not be read: with cfg.ini missing, no regular file, too
// large, or held by another program's save, every motion is refused with a message and the
// simulated machine makes no step; once the file reads ("Применить/сохранить"), the machine moves.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "app_fixture.h"
#include "common/file_descriptor.h"
#include "support/dxf_text.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

const std::string kGoodCfg = "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n";

struct UnreadCase {
    const char* what;
    // Puts what stands as cfg.ini into the folder; `lock` may keep another program's lock.
    std::function<void(const fs::path& folder, std::shared_ptr<Descriptor>& lock)> make;
    const char* told;  // how the first line the start-up shows begins
};

const std::vector<UnreadCase>& unread_cases() {
    static const std::vector<UnreadCase> cases = {
        {"missing", [](const fs::path&, std::shared_ptr<Descriptor>&) {},
         "message: Фай конфигурации отсутствует"},
        {"a folder",
         [](const fs::path& folder, std::shared_ptr<Descriptor>&) {
             fs::create_directory(folder / "cfg.ini");
         },
         "error: Не удаётся прочитать файл"},
        {"a pipe",
         [](const fs::path& folder, std::shared_ptr<Descriptor>&) {
             ASSERT_EQ(::mkfifo((folder / "cfg.ini").c_str(), 0600), 0);
         },
         "error: Не удаётся прочитать файл"},
        {"/dev/zero",
         [](const fs::path& folder, std::shared_ptr<Descriptor>&) {
             fs::create_symlink("/dev/zero", folder / "cfg.ini");
         },
         "error: Не удаётся прочитать файл"},
        {"larger than a profile",
         [](const fs::path& folder, std::shared_ptr<Descriptor>&) {
             std::ofstream(folder / "cfg.ini") << kGoodCfg << std::string(2 << 20, ';');
         },
         "error: Не удаётся прочитать файл"},
        {"held by another program's save",
         [](const fs::path& folder, std::shared_ptr<Descriptor>& lock) {
             std::ofstream(folder / "cfg.ini") << kGoodCfg;
             lock = std::make_shared<Descriptor>(
                 ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
             ASSERT_EQ(::flock(lock->get(), LOCK_EX), 0);
         },
         "error: Файл «"},
    };
    return cases;
}

// Every motion the operator can start, each a click or a key.
struct Motion {
    const char* what;
    std::function<void(AppFixture& f, const std::string& drawing)> start;
};

const std::vector<Motion>& motions() {
    static const std::vector<Motion> list = {
        {"X+ button", [](AppFixture& f, const std::string&) { f.form().B_right.operator_click(); }},
        {"X- button", [](AppFixture& f, const std::string&) { f.form().B_left.operator_click(); }},
        {"Y+ button", [](AppFixture& f, const std::string&) { f.form().B_up.operator_click(); }},
        {"Y- button", [](AppFixture& f, const std::string&) { f.form().B_down.operator_click(); }},
        {"Z+ button", [](AppFixture& f, const std::string&) { f.form().B_z_up.operator_click(); }},
        {"Z- button",
         [](AppFixture& f, const std::string&) { f.form().B_z_down.operator_click(); }},
        {"go to",
         [](AppFixture& f, const std::string&) {
             f.form().Edit9.set_text("5");
             f.form().Edit11.set_text("2");
             f.form().BitBtn1.operator_click();
         }},
        {"homing",
         [](AppFixture& f, const std::string&) {
             f.form().CheckBox18.set_checked(true);
             f.form().Button2.operator_click();
         }},
        {"key 6",
         [](AppFixture& f, const std::string&) {
             f.form().PageControl1.set_active_page(PAGE_MANUAL);
             key_press(f.app, '6');
         }},
        {"drawing",
         [](AppFixture& f, const std::string& drawing) {
             f.form().Programs.operator_choose(0);
             f.form().name_files.set_text(drawing);
             f.form().B_risov.operator_click();
         }},
        {"drawing with the window's checks",
         [](AppFixture& f, const std::string& drawing) {
             f.app.job_checks = JobChecks::window;
             f.form().Programs.operator_choose(0);
             f.form().name_files.set_text(drawing);
             f.form().B_risov.operator_click();
             f.app.job_checks = JobChecks::none;
         }},
        {"drilling",
         [](AppFixture& f, const std::string& drawing) {
             f.form().Programs.operator_choose(1);
             f.form().name_files.set_text(drawing);
             f.form().B_drill.operator_click();
         }},
    };
    return list;
}

TEST(UnreadSettings, NoMotionRunsUntilCfgIniHasBeenRead) {
    TempFolder files;
    const std::string drawing =
        files.write("a.dxf", dxf_lines(dxf_line("10", "0", "10", "10") + dxf_point("5", "5")))
            .string();
    for (const UnreadCase& c : unread_cases()) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Descriptor> lock;
        AppSetup setup;
        setup.make_cfg = [&c, &lock](const fs::path& folder) { c.make(folder, lock); };
        AppFixture f(setup);
        const fs::path cfg = f.app.machine.cfg_path();
        ASSERT_EQ(f.host.transcript().size(), 1u);
        EXPECT_TRUE(f.host.transcript()[0].starts_with(c.told)) << f.host.transcript()[0];
        const std::string refused = "message: Настройки станка не прочитаны из «" + cfg.string() +
                                    "»: движение запрещено. Исправьте файл и нажмите "
                                    "«Применить/сохранить» или запустите программу снова.";

        for (const Motion& motion : motions()) {
            const std::size_t before = f.host.transcript().size();
            motion.start(f, drawing);
            ASSERT_EQ(f.host.transcript().size(), before + 1) << motion.what;
            EXPECT_EQ(f.host.transcript().back(), refused) << motion.what;
        }
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(f.sim->axis(axis).steps, 0) << "axis " << axis;
        }
        // No coil pattern reached a driver: whatever went out released the motors.
        for (const std::uint8_t byte : f.data_writes()) {
            EXPECT_EQ(byte & 0x8F, 0) << static_cast<int>(byte);
        }

        // The file mended, "Применить/сохранить" reads it, and the machine moves.
        lock.reset();
        fs::remove_all(cfg);
        std::ofstream(cfg) << kGoodCfg;
        f.form().Button9.operator_click();
        EXPECT_EQ(f.host.transcript().back(),
                  "message: Настройки прочитаны из «" + cfg.string() + "»: движение разрешено.");
        EXPECT_EQ(f.state().table_z, 50);
        f.form().TrackBar2.set_position(9);  // 10 mm
        f.form().B_right.operator_click();
        EXPECT_EQ(f.sim->axis(AXIS_X).steps, 4000);
    }
}

// Steps per mm too small for a machine: a 10 mm jog would make no step and then wait 30 000 s in
// the release. The value is refused at start-up and the jog moves on the key's default.
TEST(UnreadSettings, StepsPerMmBelowOneAreRefusedAndTheJogMovesOnTheDefault) {
    AppSetup setup;
    setup.steps_x = 0.0001;
    AppFixture f(setup);
    ASSERT_EQ(f.host.transcript().size(), 1u);
    EXPECT_TRUE(f.host.transcript()[0].starts_with("message: Значение itx = «0.0001» не принято"))
        << f.host.transcript()[0];
    f.form().TrackBar2.set_position(9);
    f.form().B_right.operator_click();
    EXPECT_EQ(f.sim->axis(AXIS_X).steps, 4000);
    EXPECT_NEAR(f.state().pos_x, 10, 1e-9);
}

}  // namespace
}  // namespace mirtak
