/*
 * Runs whole G-code programs through the form's buttons and judges them by the bytes the simulated
 * port recorded. A test writes the program to a file, starts the job, and then rebuilds the tool's
 * path by replaying the data writes into a second machine, so feeds, order of moves, dwells and
 * spindle switching are measured rather than taken from the program's own state. Answers to
 * questions and timed STOP clicks have to be arranged before the start, because the start returns
 * only when the job is over. Refused programs are checked two ways: no motion at all, and an error
 * in the host's transcript.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/job_preflight.h"
#include "app_fixture.h"
#include "support/phase_drivers.h"
#include "support/port_writes.h"

namespace mirtak {
namespace {

// One moment of the motion as the port's bytes make it: where the tool stood after a data write
// that moved a motor or switched the spindle, and when.
struct Sample {
    std::int64_t time_ns = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    bool spindle = false;
};

// The G-code page on the simulated machine at 400 steps per mm, travel 20 mm/s in the plane and
// 10 mm/s in Z, the table question off and no return to 0,0; the recorded data writes replayed
// into a second simulated machine give the motion step by step.
class GcodeApp : public AppFixture {
  public:
    GcodeApp() : AppFixture(setup()) {
        form().e_sped2.set_text("20");
        form().e_sped_up.set_text("10");
        form().CB_vozvrat.set_checked(false);
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().PageControl2.set_active_page(PAGE_GCODE);
        form().Programs.operator_choose(0);
    }

    // Writes the text in binary mode, so line ends reach the job exactly as the test spelled them,
    // and puts the path on the page without starting anything. A second call overwrites the same
    // job.nc. The path is returned for tests that look for it in an error message.
    std::string program(const std::string& text) {
        const std::filesystem::path path = files_.path() / "job.nc";
        std::ofstream(path, std::ios::binary) << text;
        form().name_gcode.set_text(path.string());
        return path.string();
    }

    // The click returns after the job has ended, so a caller can check the result on the next
    // line, but must queue answers and schedule events beforehand.
    void run(const std::string& text) {
        program(text);
        form().B_risov.operator_click();
    }

    // An empty result means that no motor moved and the spindle was never switched, which is how
    // the refusal tests prove that nothing happened. The starting state is not in the list; it
    // only serves as the first value to compare with.
    std::vector<Sample> motion() const {
        SimulatedMachine replay;
        // The replay needs the steps per mm of the machine under test, or its coordinates would be
        // on another scale than the program's millimetres.
        set_up_phase_drivers(replay, app.machine.state.steps_per_mm);
        std::vector<Sample> out;
        Sample last{0, replay.coordinate_mm(AXIS_X), replay.coordinate_mm(AXIS_Y),
                    replay.coordinate_mm(AXIS_Z), replay.spindle_on()};
        for (const RecordedAccess& a : sim->accesses()) {
            // Reads and accesses to other addresses are skipped; only data writes are replayed.
            if (!a.write || a.address != (LPT_SEL_2 | LPT_DATA)) {
                continue;
            }
            replay.write(a.address, a.value);
            const Sample s{a.time_ns, replay.coordinate_mm(AXIS_X), replay.coordinate_mm(AXIS_Y),
                           replay.coordinate_mm(AXIS_Z), replay.spindle_on()};
            if (s.x != last.x || s.y != last.y || s.z != last.z || s.spindle != last.spindle) {
                out.push_back(s);
                last = s;
            }
        }
        return out;
    }

    // The steps made with the spindle on (the program's feeds stand between M3 and M5): `length`
    // mm over as many step periods as there were steps, in mm/min.
    double spindle_feed(double length) const {
        std::vector<Sample> steps;
        const std::vector<Sample> all = motion();
        for (std::size_t i = 1; i < all.size(); ++i) {
            // Asking for the spindle on in both neighbours drops the sample in which M3 switched
            // it on, which is no step and would stretch the measured time. The M5 sample drops out
            // too, as its spindle is off.
            if (all[i].spindle && all[i - 1].spindle) {
                steps.push_back(all[i]);
            }
        }
        // One step has no period to measure, and the division below would be by zero. The 0
        // returned then fails the caller's comparison with the expected feed.
        if (steps.size() < 2) {
            return 0;
        }
        // N steps have only N - 1 intervals between them, so the period is averaged over N - 1 and
        // then multiplied by N for the whole length. For 20 mm along X at 600 mm/min there are
        // 8000 steps 0.25 ms apart: 7999 intervals give the period, 8000 periods make 2 s, and 20
        // / 2 * 60 is 600.
        const double period_s = static_cast<double>(steps.back().time_ns - steps.front().time_ns) /
                                1e9 / static_cast<double>(steps.size() - 1);
        return length / (period_s * static_cast<double>(steps.size())) * 60;
    }

    double x() const { return sim->coordinate_mm(AXIS_X); }
    double y() const { return sim->coordinate_mm(AXIS_Y); }
    double z() const { return sim->coordinate_mm(AXIS_Z); }

  private:
    // Static because it is called to build the base class, before this object's own members exist.
    static AppSetup setup() {
        AppSetup s;
        s.watch_table = false;
        return s;
    }
    TempFolder files_;
};

TEST(GcodeJobTest, TheToolKeepsTheFeedAlongThePath) {
    struct Case {
        const char* name;
        const char* moves;
        double length;
        double feed;  // mm/min expected along the path
    };
    const double quarter = 10 * std::numbers::pi / 2;
    // Lengths are those of the true path from 0,0. The move to X3 Y4 Z-2 is the root of 9 + 16 +
    // 4. Both arcs join the same points about the centre 0,10 with radius 10: counterclockwise
    // that is a quarter, about 15.7 mm, clockwise the other three quarters. G20 makes X1 25.4 mm
    // and F20 508 mm/min. The capped cases expect the travel speeds set on the form, 20 and 10
    // mm/s, as 1200 and 600 mm/min.
    const Case cases[] = {
        {"along X", "G1 X20 F600\n", 20, 600},
        {"diagonal", "G1 X6 Y8 F300\n", 10, 300},
        {"shallow diagonal", "G1 X20 Y2 F450\n", std::hypot(20, 2), 450},
        {"into the work", "G1 X3 Y4 Z-2 F120\n", std::sqrt(29.0), 120},
        {"quarter arc", "G3 X10 Y10 I0 J10 F300\n", quarter, 300},
        {"three quarters clockwise", "G2 X10 Y10 I0 J10 F300\n", 3 * quarter, 300},
        {"inches", "G20 G1 X1 F20\n", 25.4, 20 * 25.4},
        {"capped at the plane's travel speed", "G1 X30 F6000\n", 30, 20 * 60},
        {"capped at Z's travel speed", "G1 Z-5 F6000\n", 5, 10 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GcodeApp f;
        // The rapid to 0,0 stands before M3 and the program stops the spindle right after the
        // moves, so only the feed under test is measured.
        f.run(std::string("G21 G90 G0 X0 Y0\nM3 S1000\n") + c.moves + "M5\nM2\n");
        const double feed = f.spindle_feed(c.length);
        EXPECT_NEAR(feed, c.feed, c.feed * 0.02);
        EXPECT_FALSE(f.sim->spindle_on());
    }
}

TEST(GcodeJobTest, RapidsRiseFirstAndDescendLast) {
    GcodeApp f;
    f.run("G0 Z5\nG0 X10 Y10 Z8\nG0 X20 Y5 Z-1\nM30\n");
    const std::vector<Sample> m = f.motion();
    ASSERT_FALSE(m.empty());
    // Latches once Z has reached 8. Until then a lower Z is the climb and is allowed; afterwards a
    // lower Z can only be the final descent, which must happen at X 20, Y 5.
    bool risen = false;
    bool left_the_plane_point = false;
    for (const Sample& s : m) {
        // Up to 8 before moving in the plane; down from 8 only at X 20, Y 5.
        if (s.x > 0 || s.y > 0) {
            left_the_plane_point = true;
            EXPECT_TRUE(risen || s.z >= 8 - 1e-9) << s.x << " " << s.y << " " << s.z;
        }
        if (s.z >= 8 - 1e-9) {
            risen = true;
        }
        if (risen && s.z < 8 - 1e-9) {
            EXPECT_NEAR(s.x, 20, 1e-9);
            EXPECT_NEAR(s.y, 5, 1e-9);
        }
    }
    EXPECT_TRUE(left_the_plane_point);
    EXPECT_NEAR(f.x(), 20, 1e-9);
    EXPECT_NEAR(f.y(), 5, 1e-9);
    EXPECT_NEAR(f.z(), -1, 1e-9);
}

TEST(GcodeJobTest, PausesAskAndTheAnswerDecides) {
    struct Case {
        const char* program;
        const char* question;
        bool yes;
        double end_x;
    };
    // The end position tells whether the job went on: X 2 after a yes, X 1 after a no. A MSG
    // comment before M0 replaces the standard question, and a tool change adds the comment on its
    // line, if there is one, to the tool's number.
    const Case cases[] = {
        {"G0 X1\n(MSG, flip the board)\nM0\nG0 X2\nM2\n", "flip the board", true, 2},
        {"G0 X1\nM1\nG0 X2\nM2\n", "Продолжить ?", true, 2},
        {"G0 X1\nM0\nG0 X2\nM2\n", "Продолжить ?", false, 1},
        {"G0 X1\nT2 M6 (drill 0.8)\nG0 X2\nM2\n", "Смените инструмент: T2 (drill 0.8)", true, 2},
        {"G0 X1\nT3 M6\nG0 X2\nM2\n", "Смените инструмент: T3", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GcodeApp f;
        f.host.queue_answer(c.yes);
        f.run(c.program);
        EXPECT_TRUE(f.transcript_has(std::string("question: ") + c.question));
        EXPECT_NEAR(f.x(), c.end_x, 1e-9);
        EXPECT_FALSE(f.state().job_running);
    }
}

TEST(GcodeJobTest, AToolChangeStopsTheSpindleUntilTheAnswer) {
    GcodeApp f;
    f.host.queue_answer(true);
    f.run("M3 S100\nG0 X1\nT2 M6\nG0 X2\nM5\nM2\n");
    // On, off for the change, on again after "ДА", and off at M5.
    std::vector<bool> switched;
    for (const Sample& s : f.motion()) {
        // Keeps only changes of the spindle, starting with the first time it is on, so the many
        // steps between two switchings collapse into one entry.
        if (switched.empty() ? s.spindle : switched.back() != s.spindle) {
            switched.push_back(s.spindle);
        }
    }
    EXPECT_EQ(switched, (std::vector<bool>{true, false, true, false}));
    EXPECT_NEAR(f.x(), 2, 1e-9);
}

TEST(GcodeJobTest, ADwellStandsStillForItsSeconds) {
    GcodeApp f;
    f.run("G0 X1\nG4 P1.5\nG0 X2\nM2\n");
    const std::vector<Sample> m = f.motion();
    std::int64_t longest = 0;
    for (std::size_t i = 1; i < m.size(); ++i) {
        // At 20 mm/s and 400 steps per mm the steps are 0.125 ms apart, so the longest gap between
        // samples is the dwell. P counts seconds here: 1.5 is expected as 1.5e9 ns, with 10 ms to
        // spare.
        longest = std::max(longest, m[i].time_ns - m[i - 1].time_ns);
    }
    EXPECT_GE(longest, 1'500'000'000);
    EXPECT_LT(longest, 1'510'000'000);
}

TEST(GcodeJobTest, ARefusedProgramMovesNothingAndNamesFileLineAndWord) {
    struct Case {
        const char* program;
        const char* line_and_word;
    };
    // Each fault comes after at least one valid line, and even that line must not run. In the arc
    // case the tool stands at X 1 with the centre at X 2, so the radius is 1 at the start but 18
    // at the end. The last case has a feed move with no F.
    const Case cases[] = {
        {"G0 X1\nG1 X2 F100\nG41 X3\nM2\n", "строка 3, «G41»"},
        {"G0 X1\nG2 X20 Y0 I1 J0 F100\nM2\n", "строка 2"},
        {"M3\nG0 X1\nG1 X5 Q7 F100\nM2\n", "строка 3, «Q7»"},
        {"G0 X1\nG1 X5\nM2\n", "строка 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GcodeApp f;
        const std::string path = f.program(c.program);
        f.form().B_risov.operator_click();
        EXPECT_TRUE(f.motion().empty());
        bool told = false;
        for (const std::string& line : f.host.transcript()) {
            // One and the same error line has to hold the file's path and the place of the fault.
            told = told || (line.starts_with("error: ") && line.find(path) != std::string::npos &&
                            line.find(c.line_and_word) != std::string::npos);
        }
        EXPECT_TRUE(told);
        EXPECT_FALSE(f.state().job_running);
    }
}

// The arcs' chords lie no farther from the arc than the page's chord error, a step's rounding
// aside; an error outside its range is refused before the first step.
TEST(GcodeJobTest, ArcsKeepToTheChordErrorSetOnThePage) {
    const std::string half_circle = "G0 X0 Y0\nG1 Z-1 F600\nG2 X20 Y0 I10 J0 F600\nM2\n";
    for (const double chord : {0.01, 0.5}) {
        SCOPED_TRACE(chord);
        GcodeApp f;
        f.form().E_gcode_chord.set_text(std::to_string(chord));
        f.run(half_circle);
        double farthest = 0;
        for (const Sample& p : f.motion()) {
            // Leaves out the approach above the work. The circle has its centre at 10,0 and radius
            // 10, and chords run inside it, so 10 minus the distance from the centre is how far a
            // point falls short of the arc.
            if (p.z < -0.5) {
                farthest = std::max(farthest, 10 - std::hypot(p.x - 10, p.y));
            }
        }
        const double step = 1.0 / 400;
        EXPECT_LE(farthest, chord + 2 * step);
        // The lower bound shows that the setting is really used: with 0.5 the path must stray by
        // at least 0.25 mm, which a fixed fine division would not do.
        EXPECT_GE(farthest, chord / 2);
    }
    for (const char* bad : {"0", "-0.01", "2", "0.0001", "x", "nan"}) {
        SCOPED_TRACE(bad);
        GcodeApp f;
        f.form().E_gcode_chord.set_text(bad);
        f.run(half_circle);
        EXPECT_TRUE(f.motion().empty());
        bool told = false;
        for (const std::string& line : f.host.transcript()) {
            told = told || (line.starts_with("error: точность дуг: "));
        }
        EXPECT_TRUE(told);
    }
}

TEST(GcodeJobTest, EveryEndingLeavesTheSpindleLow) {
    struct Case {
        const char* name;
        const char* program;
        std::function<void(GcodeApp&)> during;
    };
    // No answer is queued for the pause case, which relies on an unanswered question counting as
    // no.
    const Case cases[] = {
        {"the program's end without M5", "M3\nG1 X5 F300\nM30\n", {}},
        {"the end of the file", "M3\nG1 X5 F300\n", {}},
        {"STOP", "M3\nG1 Z-1 F300\nG1 X50 F300\nM2\n",
         [](GcodeApp& f) {
             // At 300 mm/min the plunge takes 0.2 s and the move to X 50 takes 10 s, so a STOP
             // after one second falls into the long move.
             f.host.schedule([&f] { f.form().B_stop.operator_click(); },
                             f.host.now() + 1'000'000'000LL, true);
         }},
        {"no at a pause", "M3\nG1 X5 F300\nM0\nG1 X9\nM2\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GcodeApp f;
        if (c.during) {
            c.during(f);
        }
        f.run(c.program);
        EXPECT_FALSE(f.sim->spindle_on());
        // The spindle must be off in three places: the simulated machine, the last byte left on
        // the port, and the program's own record of the bits. M3 has written to the port in each
        // case, so there is a last byte.
        EXPECT_EQ(f.data_writes().back() & spindle_bit, 0);
        EXPECT_EQ(f.state().spindle_bits, 0);
        EXPECT_FALSE(f.state().job_running);
    }
}

TEST(GcodeJobTest, AStoppedJobLiftsTheToolAndReleasesTheMotors) {
    GcodeApp f;
    f.host.schedule([&f] { f.form().B_stop.operator_click(); }, f.host.now() + 1'000'000'000LL,
                    true);
    f.run("M3\nG1 Z-1 F300\nG1 X50 F300\nM2\n");
    EXPECT_GT(f.x(), 0);
    EXPECT_LT(f.x(), 50);
    EXPECT_NEAR(f.z(), f.state().travel_height, 1e-9);
    const std::vector<std::uint8_t> b = f.data_writes();
    // Guards the iterator arithmetic below, which needs three bytes to step back over.
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(b.end() - 3, b.end()), kMotorsOff);
}

TEST(GcodeJobTest, TheCheckedJobAsksBeforeLeavingTheTable) {
    GcodeApp f;
    f.form().CheckBox19.set_checked(true);
    f.app.job_checks = JobChecks::table_question;
    f.program("G0 X10\nG1 X20 F300\nG1 X200 F300\nM2\n");
    start_job(f.app, EstimatedJob::draw);
    bool asked = false;
    for (const std::string& line : f.host.transcript()) {
        asked = asked || (line.starts_with("question: Выход за пределы стола: строка 3, X=200"));
    }
    EXPECT_TRUE(asked);
    // The first two lines stay on the table, yet they must not run either: the question comes
    // before the first step, and without a yes nothing is written to the port.
    EXPECT_TRUE(f.data_writes().empty());
}

}  // namespace
}  // namespace mirtak
