/*
 * Exercises the way settings travel between cfg.ini, the form's edits and boxes, and the machine
 * state, in both directions, then the last job choice in rez.ini and the job edits. A test builds
 * a machine in a folder of its own, fills its file or edits, calls a handler and compares the
 * state, the edits, the file's bytes or the host's transcript, where messages and errors land.
 * Number texts depend on the process-wide numeric locale, so tests that need a given separator
 * keep a NumericLocale alive around the calls.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/forms.h"
#include "core/handler_guard.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/step_generator.h"
#include "support/comma_locale.h"
#include "support/machine_in_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// The numeric locale for one test; the C locale again afterwards.
class NumericLocale {
  public:
    // setlocale returns null when the system lacks the locale and then changes nothing; the tests
    // assert ok, or a comma case would run under dots.
    explicit NumericLocale(const char* name) : ok(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    // Runs when a failed ASSERT leaves the test early too, so the locale does not leak into later
    // tests of the same process.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    // A copy's destructor would put the C locale back while the first object is still meant to
    // hold its own.
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    const bool ok;
};

// What load_cfg leaves in the machine and on the settings tab; the defaults are what a key the
// file lacks gives (a value that does not read is refused: settings_refusal_test).
struct LoadCfgCase {
    const char* what;
    const char* locale;
    std::string file;
    // Edit1, Edit2, Edit3, Edit6, Edit7, Edit8, ly_x, ly_y, ly_z and the speed in Label46.
    std::vector<std::string> texts;
    // These initialisers are what load_cfg gives for missing keys, so a case lists just the fields
    // its file changes.
    AxisTable<double> steps_per_mm{400, 400, 400};
    AxisTable<std::int32_t> table{100, 100, 100};  // table_x, table_y, table_z
    AxisTable<double> backlash_mm{0, 0, 0};
    // 2000 over the larger of the X and Y travels: 2000 / 100 = 20 for the default table.
    std::int32_t table_scale = 20;
    // One value serves the five boxes, so a case sets all of them or none. A missing gab key
    // clears its box, although a new form has it checked, as the save tests show.
    bool boxes_checked = false;  // CheckBox20, CheckBox18, CheckBox12, CheckBox19, CheckBox16
    // As they were before: load_cfg leaves the phases to the full-step box's handler.
    AxisTable<int> phase_index{3, 5, 8};
    // Pin key n becomes bit n - 1: xstep=2 gives mask 2, zstep=6 gives 32, zdir=8 gives 128. The
    // defaults here therefore stand for step keys 5, 3, 1 and direction keys 6, 4, 2.
    AxisTable<int> step_mask{16, 4, 1};
    AxisTable<int> dir_mask{32, 8, 2};
};

TEST(LoadCfgTest, TakesWhatTheFileSaysAndTheDefaultForTheRest) {
    const LoadCfgCase cases[] = {
        {
            .what = "only itx",
            .locale = "C",
            .file = "[SOME]\nitx=200\n",
            .texts = {"200", "400", "400", "100", "100", "100", "0", "0", "0", "1.286"},
            .steps_per_mm = {200, 400, 400},
        },
        // The file's floats keep their full precision.
        {
            .what = "a full file in a comma locale",
            .locale = kCommaLocale,
            .file = "[some]\r\nITX=400,123456\r\nity=-200\r\nitz=1E3\r\nx_gab=300\r\ny_gab=200\r\n"
                    "z_gab=60\r\nly_x=0,05\r\nly_y=0,125\r\nly_z=1E-6\r\nst/dir=1\r\nkonech=1\r\n"
                    "ful_st=1\r\ngab=1\r\noff_move=1\r\nxstep=2\r\nystep=4\r\nzstep=6\r\nxdir=3\r\n"
                    "ydir=5\r\nzdir=8\r\n",
            .texts = {"400,1235", "-200", "1000", "300", "200", "60", "0,05", "0,125", "1E-6",
                      "1,286"},
            .steps_per_mm = {400.123456, -200, 1000},
            .table = {300, 200, 60},
            .backlash_mm = {0.05, 0.125, 1E-6},
            .table_scale = 7,
            .boxes_checked = true,
            .step_mask = {2, 8, 32},
            .dir_mask = {4, 16, 128},
        },
        // A file written under the other locale reads the same: either separator is taken, and
        // the edits show the value in this locale's form.
        {
            .what = "commas under a dot locale",
            .locale = "C",
            .file = "[SOME]\nitx=400,5\nly_x=0,05\nly_y=,5\nly_z=1,5E-3\n",
            .texts = {"400.5", "400", "400", "100", "100", "100", "0.05", "0.5", "0.0015", "1.286"},
            .steps_per_mm = {400.5, 400, 400},
            .backlash_mm = {0.05, 0.5, 0.0015},
        },
        {
            .what = "dots under a comma locale",
            .locale = kCommaLocale,
            .file = "[SOME]\nitx=400.5\nly_x=0.05\n",
            .texts = {"400,5", "400", "400", "100", "100", "100", "0,05", "0", "0", "1,286"},
            .steps_per_mm = {400.5, 400, 400},
            .backlash_mm = {0.05, 0, 0},
        },
    };
    // The locale is set before the machine is made and lasts until the end of the pass, since both
    // reading the file and showing the edits go by it.
    for (const LoadCfgCase& c : cases) {
        NumericLocale locale(c.locale);
        ASSERT_TRUE(locale.ok) << c.locale;
        MachineInFolder t;
        t.folder.write("cfg.ini", c.file);
        // Set by hand before the load, so that a load_cfg which touched the phases would show up
        // in the comparison below.
        t.s.phase_index = {3, 5, 8};
        load_cfg(t.machine);

        // The travels are three separate fields; gathering them in a table lets one loop compare
        // them along with the per-axis settings.
        const AxisTable<std::int32_t> table{t.s.table_x, t.s.table_y, t.s.table_z};
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            // An exact comparison on purpose: for 400,123456 the state must hold the full value,
            // while Edit1 shows the shortened 400,1235.
            EXPECT_EQ(t.s.steps_per_mm[axis], c.steps_per_mm[axis]) << c.what << ", axis " << axis;
            EXPECT_EQ(table[axis], c.table[axis]) << c.what << ", axis " << axis;
            EXPECT_EQ(t.s.backlash_mm[axis], c.backlash_mm[axis]) << c.what << ", axis " << axis;
            EXPECT_EQ(t.s.phase_index[axis], c.phase_index[axis]) << c.what << ", axis " << axis;
            EXPECT_EQ(t.s.step_mask[axis], c.step_mask[axis]) << c.what << ", axis " << axis;
            EXPECT_EQ(t.s.dir_mask[axis], c.dir_mask[axis]) << c.what << ", axis " << axis;
        }
        EXPECT_EQ(t.s.table_scale, c.table_scale) << c.what;
        for (const CheckBox* box : {&t.f.CheckBox20, &t.f.CheckBox18, &t.f.CheckBox12,
                                    &t.f.CheckBox19, &t.f.CheckBox16}) {
            EXPECT_EQ(box->checked(), c.boxes_checked) << c.what << ", " << box->name();
        }
        // The order must be that of LoadCfgCase::texts. The last one, 1.286, is the speed that
        // speed_ru gives for track bar position 30.
        const std::vector<std::string> texts = {
            t.f.Edit1.text(), t.f.Edit2.text(),     t.f.Edit3.text(), t.f.Edit6.text(),
            t.f.Edit7.text(), t.f.Edit8.text(),     t.f.ly_x.text(),  t.f.ly_y.text(),
            t.f.ly_z.text(),  t.f.Label46.caption()};
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_TRUE(t.host.transcript().empty()) << c.what;
    }
}

// The ramps of each axis, either separator; a key the file lacks keeps its default, and a file
// without any has no acceleration, the constant-speed motion of before.
TEST(LoadCfgTest, TakesTheRampsOfEachAxis) {
    // The file mixes both separators under a comma locale: vmax_x=40.5 must read as well as
    // vstart_x=1,5, and its edit then shows 40,5.
    NumericLocale locale(kCommaLocale);
    ASSERT_TRUE(locale.ok);
    MachineInFolder t;
    t.folder.write("cfg.ini", "[SOME]\nvstart_x=1,5\nacc_x=250\nvmax_x=40.5\nacc_z=0,25\n");
    load_cfg(t.machine);
    // Y has no key at all, so its column shows the defaults: start speed 2, acceleration 0, top
    // speed 20.
    EXPECT_EQ(t.s.start_speed, (AxisTable<double>{1.5, 2, 2}));
    EXPECT_EQ(t.s.acceleration, (AxisTable<double>{250, 0, 0.25}));
    EXPECT_EQ(t.s.max_speed, (AxisTable<double>{40.5, 20, 20}));
    EXPECT_EQ(t.f.vmax_x.text(), "40,5");
    EXPECT_EQ(t.f.acc_z.text(), "0,25");
    EXPECT_TRUE(t.host.transcript().empty());

    MachineInFolder plain;
    plain.folder.write("cfg.ini", "[SOME]\nitx=200\n");
    load_cfg(plain.machine);
    EXPECT_EQ(plain.s.acceleration, (AxisTable<double>{0, 0, 0}));
}

// The expected scale is 2000 over the larger travel, rounded: 2000 / 150 = 13.3 gives 13, and 2000
// / 300 = 6.7 gives 7. It is held at 1 where the quotient is too small, as for 4000, and where no
// travel is positive, so 0 x 0 does not divide by zero. One negative travel does no harm while the
// other is positive: -5 x 100 gives 20.
TEST(MashtabStolaTest, LargerTravelFillsTheBitmapAndTheScaleStaysAtLeastOne) {
    struct Case {
        std::int32_t x, y, scale;
    };
    const Case cases[] = {
        {150, 150, 13}, {100, 300, 7}, {300, 100, 7},   {100, 100, 20},
        {1, 1, 2000},   {80, 1, 25},   {4000, 100, 1},  {100, 4000, 1},
        {2667, 0, 1},   {0, 0, 1},     {-150, -150, 1}, {-5, 100, 20},
    };
    for (const Case& c : cases) {
        MachineInFolder t;
        t.s.table_x = c.x;
        t.s.table_y = c.y;
        mashtab_stola(t.machine);
        EXPECT_EQ(t.s.table_scale, c.scale) << c.x << " x " << c.y;
    }
}

TEST(SpeedRuTest, SquareOverSevenHundredInThousandths) {
    const std::pair<int, double> cases[] = {
        {1, 0.001}, {2, 0.006}, {30, 1.286}, {50, 3.571}, {100, 14.286}};
    for (const auto& [position, speed] : cases) {
        MachineInFolder t;
        t.f.TrackBar1.set_position(position);
        EXPECT_DOUBLE_EQ(speed_ru(t.machine), speed) << position;
    }
}

// A cfg.ini as the operator keeps it: a comment, CR LF ends, the pin keys, a key of our own and a
// second section, none of which saving may touch.
const std::string kKeptCfg =
    "; mill in the "
    "garage\r\n[SOME]\r\nitx=400\r\nity=400\r\nitz=400\r\nx_gab=150\r\ny_gab=150\r\nz_gab=50\r\n"
    "ly_x=0\r\nly_y=0\r\nly_z=0\r\nst/"
    "dir=0\r\nkonech=0\r\nful_st=0\r\ngab=1\r\noff_move=0\r\nxstep=2\r\n"
    "ystep=4\r\nzstep=6\r\nxdir=3\r\nydir=5\r\nzdir=7\r\nnote=spare\r\n\r\n[other]\r\nitx=1\r\n";

TEST(SaveCfgTest, WritesTheSettingsAndKeepsEveryOtherLine) {
    struct Case {
        const char* locale;
        const char* steps_text;
        const char* backlash_text;
        const char* steps_in_file;
        const char* backlash_in_file;
    };
    // The six decimals typed are cut by rounding to four, 400.123456 to 400.1235, and the same
    // rounded value goes to the state and to the file.
    const Case cases[] = {
        {kCommaLocale, "400,123456", "0,05", "400,1235", "0,05"},
        {"C", "400.123456", "0.05", "400.1235", "0.05"},
        // Typed in the other form: taken all the same, and written in the locale's.
        {kCommaLocale, "400.123456", "0.05", "400,1235", "0,05"},
        {"C", "400,123456", "0,05", "400.1235", "0.05"},
    };
    for (const Case& c : cases) {
        NumericLocale locale(c.locale);
        ASSERT_TRUE(locale.ok);
        MachineInFolder t;
        t.folder.write("cfg.ini", kKeptCfg);
        t.f.Edit1.set_text(c.steps_text);
        t.f.Edit2.set_text("-200");
        // The Y travel now exceeds the X travel of 150, so the scale expected below comes from Y:
        // 2000 / 300 rounds to 7.
        t.f.Edit7.set_text("300");
        t.f.ly_x.set_text(c.backlash_text);
        // The kept file has st/dir=0, ful_st=0 and gab=1; these three boxes turn each of them
        // over, so a key left unwritten cannot pass unnoticed.
        t.f.CheckBox20.set_checked(true);
        t.f.CheckBox19.set_checked(false);
        t.f.CheckBox12.set_checked(true);

        // guarded gives true when the handler ran through without an error; the same call gives
        // false in the failing-conversion test.
        EXPECT_TRUE(guarded(t.host, [&t] { save_cfg(t.machine); }));

        EXPECT_EQ(t.s.steps_per_mm[AXIS_X], 400.1235) << c.locale;
        EXPECT_EQ(t.s.steps_per_mm[AXIS_Y], -200);
        EXPECT_EQ(t.s.table_y, 300);
        EXPECT_EQ(t.s.table_z, 50);
        EXPECT_EQ(t.s.backlash_mm[AXIS_X], 0.05);
        EXPECT_EQ(t.s.table_scale, 7);
        // Existing keys change on their own lines. The nine ramp keys the file lacked go at the
        // end of [SOME], before the blank line that parts it from [other], whose own itx=1 must
        // stay although the key has the same name. CR LF ends are kept and used for the new lines
        // too.
        const std::string expected =
            "; mill in the garage\r\n[SOME]\r\nitx=" + std::string(c.steps_in_file) +
            "\r\nity=-200\r\nitz=400\r\nx_gab=150\r\ny_gab=300\r\nz_gab=50\r\nly_x=" +
            c.backlash_in_file +
            "\r\nly_y=0\r\nly_z=0\r\nst/"
            "dir=1\r\nkonech=0\r\nful_st=1\r\ngab=0\r\noff_move=0\r\nxstep=2\r\n"
            "ystep=4\r\nzstep=6\r\nxdir=3\r\nydir=5\r\nzdir=7\r\nnote=spare\r\n"
            "vstart_x=2\r\nvstart_y=2\r\nvstart_z=2\r\nacc_x=0\r\nacc_y=0\r\nacc_z=0\r\n"
            "vmax_x=20\r\nvmax_y=20\r\nvmax_z=20\r\n\r\n[other]\r\nitx=1\r\n";
        EXPECT_EQ(t.folder.read("cfg.ini"), expected) << c.locale;

        // What was saved loads back as it was shown.
        MachineInFolder again;
        // Starts from the expected text rather than the saved file, so this half checks load_cfg
        // independently of what save_cfg wrote.
        again.folder.write("cfg.ini", expected);
        load_cfg(again.machine);
        EXPECT_EQ(again.s.steps_per_mm[AXIS_X], 400.1235);
        EXPECT_EQ(again.f.Edit1.text(), c.steps_in_file);
        EXPECT_EQ(again.f.ly_x.text(), c.backlash_in_file);
        EXPECT_EQ(again.s.step_mask[AXIS_X], 2);
    }
}

// xstep stays where it was and the missing keys follow it, with the file's bare LF ends. Their
// values are a new form's own texts, hence travels of 150 and a scale of 13, not the 100 that
// load_cfg takes for a missing x_gab. The absent pin keys are not added.
TEST(SaveCfgTest, AddsTheKeysAFileLacks) {
    MachineInFolder t;
    t.folder.write("cfg.ini", "[SOME]\nxstep=2\n");
    save_cfg(t.machine);
    EXPECT_EQ(t.folder.read("cfg.ini"),
              "[SOME]\nxstep=2\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\nly_x="
              "0\nly_y=0\n"
              "ly_z=0\nvstart_x=2\nvstart_y=2\nvstart_z=2\nacc_x=0\nacc_y=0\nacc_z=0\nvmax_x="
              "20\nvmax_y=20\nvmax_z=20\nst/dir=0\nkonech=0\nful_st=0\ngab=1\noff_move=0\n");
    EXPECT_EQ(t.s.table_scale, 13);
}

// Saving is not all or nothing. The state takes values one by one up to the bad edit, while the
// file lags behind: a bad Edit2 or Edit7 leaves it untouched, but by the time ly_y fails, the
// steps, the travels and ly_x are already written.
TEST(SaveCfgTest, AFailingConversionStopsAtThatValue) {
    const std::string original =
        "[SOME]\nitx=1\nity=2\nitz=3\nx_gab=4\ny_gab=5\nz_gab=6\nly_x=7\nly_y=8\nly_z=9\n";
    struct Case {
        const char* what;
        // A pointer to member, so that the table can name which edit of a fresh form is to be
        // spoiled.
        Edit MainForm::*edit;
        // This count and the two below run from X: 1 means X alone was taken, 3 means all the
        // axes.
        int steps_taken;     // axes of steps_per_mm changed
        int tables_taken;    // axes of table_x..z changed
        int backlash_taken;  // axes of backlash_mm changed
        std::string file;
        std::string error;  // the error box, naming the field
    };
    const Case cases[] = {
        {"Edit2", &MainForm::Edit2, 1, 0, 0, original,
         "error: Передаточное отношение (шагов на мм), Y: «x1» — недопустимое число"},
        {"Edit7 with a fraction", &MainForm::Edit7, 3, 1, 0, original,
         "error: Пределы перемещений по осям мм, Y: «1.5» — недопустимое целое число"},
        {"ly_y", &MainForm::ly_y, 3, 3, 1,
         "[SOME]\nitx=10\nity=20\nitz=30\nx_gab=40\ny_gab=50\nz_gab=60\nly_x=0.5\nly_y=8\nly_z="
         "9\n",
         "error: Коррекция люфтов, мм, Y: «x1» — недопустимое число"},
    };
    for (const Case& c : cases) {
        MachineInFolder t;
        t.folder.write("cfg.ini", original);
        // All nine edits first get good values that differ from the file's 1 to 9; one is then
        // spoiled, so a later value that was taken all the same would be seen.
        t.f.Edit1.set_text("10");
        t.f.Edit2.set_text("20");
        t.f.Edit3.set_text("30");
        t.f.Edit6.set_text("40");
        t.f.Edit7.set_text("50");
        t.f.Edit8.set_text("60");
        t.f.ly_x.set_text("0.5");
        t.f.ly_y.set_text("0.6");
        t.f.ly_z.set_text("0.7");
        (t.f.*c.edit).set_text(c.edit == &MainForm::Edit7 ? "1.5" : "x1");
        // A marker the travels here cannot produce: 40 x 50 would give 2000 / 50 = 40.
        t.s.table_scale = 77;

        EXPECT_FALSE(guarded(t.host, [&t] { save_cfg(t.machine); })) << c.what;

        EXPECT_EQ(t.host.transcript(), std::vector<std::string>{c.error}) << c.what;
        const AxisTable<std::int32_t> tables{t.s.table_x, t.s.table_y, t.s.table_z};
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            // The texts follow the axis number, 10, 20, 30. An axis not reached stays at a new
            // machine's 0 rather than the file's value, because load_cfg was not called.
            EXPECT_EQ(t.s.steps_per_mm[axis], axis <= c.steps_taken ? 10.0 * axis : 0)
                << c.what << axis;
            // 30 + 10 * axis gives the typed 40, 50, 60.
            EXPECT_EQ(tables[axis], axis <= c.tables_taken ? 30 + 10 * axis : 0) << c.what << axis;
            // No case gets past X here, so the one sum used is 0.4 + 0.1, which equals the typed
            // 0.5 exactly.
            EXPECT_EQ(t.s.backlash_mm[axis], axis <= c.backlash_taken ? 0.4 + 0.1 * axis : 0)
                << c.what << axis;
        }
        EXPECT_EQ(t.s.table_scale, 77) << c.what;  // mashtab_stola did not run
        EXPECT_EQ(t.folder.read("cfg.ini"), c.file) << c.what;
    }
}

// A missing file is checked before any edit is taken: the 200 typed here does not reach the state,
// the scale stays 0, and saving does not create the file. It is reported as a message, not as a
// conversion error.
TEST(SaveCfgTest, WithoutCfgIniSaysSoAndChangesNothing) {
    MachineInFolder t;
    t.f.Edit1.set_text("200");
    save_cfg(t.machine);
    EXPECT_EQ(t.host.transcript(),
              std::vector<std::string>{"message: Фай конфигурации отсутствует\n" +
                                       (t.folder.path() / "cfg.ini").string()});
    EXPECT_EQ(t.s.steps_per_mm[AXIS_X], 0);
    EXPECT_EQ(t.s.table_scale, 0);
    EXPECT_FALSE(fs::exists(t.folder.path() / "cfg.ini"));
}

TEST(LastJobChoiceTest, TheFilesAndTheKindComeBackAtTheNextStart) {
    MachineInFolder t;
    t.folder.write("rez.ini", "[rez]\nsped=10\n");
    t.f.name_files.set_text("/home/cnc/part 2.dxf");
    // Index 1 is the kind whose text is written to the file; the key holds that text, not the
    // index.
    t.f.Programs.operator_choose(1);
    save_last_job_choice(t.machine);
    // Edit15 still holds the form's text: its key is not written.
    const std::string saved = "[rez]\nsped=10\nfile_dxf=/home/cnc/part 2.dxf\nprogram=сверление\n";
    EXPECT_EQ(t.folder.read("rez.ini"), saved);

    MachineInFolder next;
    next.folder.write("rez.ini", saved + "file_gbr=board.GBR\n");
    int kind_changes = 0;
    // Attached before the load, since the load itself has to raise the change, just as a choice by
    // the operator would.
    next.f.Programs.on_change = [&kind_changes] { ++kind_changes; };
    // A text other than the form's own, so that board.GBR below can only have come from the file.
    next.f.Edit15.set_text("kept");
    load_last_job_choice(next.machine);
    EXPECT_EQ(next.f.name_files.text(), "/home/cnc/part 2.dxf");
    EXPECT_EQ(next.f.Edit15.text(), "board.GBR");
    EXPECT_EQ(next.f.Programs.item_index(), 1);
    EXPECT_EQ(next.f.Programs.text(), "сверление");
    EXPECT_EQ(kind_changes, 1) << "the kind's change handler shows its job button";
    // The file does hold sped=10, yet the edit keeps the form's 2.
    EXPECT_EQ(next.f.e_sped.text(), "2") << "the job edits are the load button's";

    // Nothing changed since the start: the file stays as it was.
    save_last_job_choice(next.machine);
    EXPECT_EQ(next.folder.read("rez.ini"), saved + "file_gbr=board.GBR\n");
    EXPECT_TRUE(next.host.transcript().empty());
}

TEST(LastJobChoiceTest, AbsentKeysAndUnknownKindsChangeNothingAndNoChoiceWritesNoFile) {
    MachineInFolder t;
    // This kind is not among the list's items, so the choice stays empty with its prompt; the two
    // file keys are absent, so their edits keep the form's texts.
    t.folder.write("rez.ini", "[rez]\nprogram=фрезеровка\n");
    load_last_job_choice(t.machine);
    EXPECT_EQ(t.f.name_files.text(), "d:\\step\\dxf\\1.dxf");
    EXPECT_EQ(t.f.Edit15.text(), "Файл");
    EXPECT_EQ(t.f.Programs.item_index(), -1);
    EXPECT_EQ(t.f.Programs.text(), "<выбери>");

    MachineInFolder fresh;
    // With no rez.ini there is nothing to load, and the save that follows finds nothing chosen, so
    // it neither creates the file nor shows a message.
    load_last_job_choice(fresh.machine);
    save_last_job_choice(fresh.machine);
    EXPECT_FALSE(fs::exists(fresh.folder.path() / "rez.ini"));
    EXPECT_TRUE(fresh.host.transcript().empty());
}

TEST(GetRejimTest, TakesTheJobEditsInItsOrderAndStopsAtABadOne) {
    NumericLocale ru(kCommaLocale);
    ASSERT_TRUE(ru.ok);
    MachineInFolder t;
    t.f.e_sped.set_text("3,5");
    t.f.e_sped2.set_text("10");
    t.f.e_pero.set_text("1,25");
    t.f.e_sped_up.set_text("4");
    t.f.e_sped_dow.set_text("0,123456");
    // This text would not convert, yet the call below returns normally and drill_depth stays 0:
    // get_rejim does not read this edit.
    t.f.e_glubs.set_text("x");
    get_rejim(t.machine);
    EXPECT_EQ(t.s.work_speed, 3.5);
    EXPECT_EQ(t.s.rapid_speed, 10);
    EXPECT_EQ(t.s.travel_height, 1.25);
    EXPECT_EQ(t.s.z_rapid_speed, 4);
    // Rounded to four decimals, as the settings are when saved.
    EXPECT_EQ(t.s.z_work_speed, 0.1235);
    EXPECT_EQ(t.s.drill_depth, 0);

    MachineInFolder u;
    u.f.e_sped.set_text("3,5");
    u.f.e_sped2.set_text("10");
    u.f.e_pero.set_text("1.2,5");  // two separators do not read
    // Called without guarded, so the exception itself reaches the test. Values before the bad edit
    // stay taken, rapid_speed being 10, while travel_height and what comes after it keep their 0.
    EXPECT_THROW(get_rejim(u.machine), ConversionError);
    EXPECT_EQ(u.s.rapid_speed, 10);
    EXPECT_EQ(u.s.travel_height, 0);
    EXPECT_EQ(u.s.z_rapid_speed, 0);
}

// The edits' texts as rez.ini may hold them, written under either locale.
TEST(GetRejimTest, JobEditsTakeEitherSeparatorUnderEitherLocale) {
    // The same texts must give the same numbers in both passes, including ",5" with no digit
    // before the separator, which reads as 0.5.
    for (const char* name : {"C", kCommaLocale}) {
        NumericLocale locale(name);
        ASSERT_TRUE(locale.ok) << name;
        MachineInFolder t;
        t.f.e_sped.set_text("12,5");
        t.f.e_sped2.set_text("7.5");
        t.f.e_pero.set_text("0.05");
        t.f.e_sped_up.set_text(",5");
        t.f.e_sped_dow.set_text("0,123456");
        get_rejim(t.machine);
        EXPECT_EQ(t.s.work_speed, 12.5) << name;
        EXPECT_EQ(t.s.rapid_speed, 7.5) << name;
        EXPECT_EQ(t.s.travel_height, 0.05) << name;
        EXPECT_EQ(t.s.z_rapid_speed, 0.5) << name;
        EXPECT_EQ(t.s.z_work_speed, 0.1235) << name;
    }
}

}  // namespace
}  // namespace mirtak
