/*
 * Drives the XY, XYZ and Z moves and the continue question on a simulated machine, and judges them
 * by the bytes that reach the data port, the step counts and the machine state left behind. Each
 * case builds a fresh CoreFixture, sets state and checkboxes, makes the call, then reads the
 * recorded writes. Distances are given as steps / 400, since 400 steps make 1 mm. What happens in
 * the middle of a move or question is scheduled on the host beforehand and runs while the call
 * under test waits.
 */
#include "core/moves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "support/port_writes.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The axes of the phase steps written, in order, read from the latch line each step pulses.
std::string axis_order(const CoreFixture& core) {
    std::string order;
    for (const std::uint8_t b : core.data_writes()) {
        // A step writes three bytes and raises its axis's line in one of them, so it gives one
        // letter. Masking with 0x70 drops the phase bits and the spindle's 0x80.
        switch (b & 0x70) {
            case 0x10:
                order += 'X';
                break;
            case 0x20:
                order += 'Y';
                break;
            case 0x40:
                order += 'Z';
                break;
            // Bytes with no line raised land here, and so does the motor release, whose 0x70
            // raises all three lines at once: a release adds no letter.
            default:
                break;
        }
    }
    return order;
}

bool ends_with(const Bytes& bytes, const Bytes& tail) {
    // The length is compared first because stepping back past begin() is undefined for a record
    // shorter than the tail.
    return bytes.size() >= tail.size() &&
           Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()) == tail;
}

// The longer axis steps in every iteration i, the shorter one when round(i * short / long) grows.
// For 5 and 2 the values are 0.4, 0.8, 1.2, 1.6 and 2, rounded 0, 1, 1, 2, 2, so Y joins at
// iterations 2 and 4. X goes before Y within an iteration, and a half rounds to the even number.
TEST(MovesTest, MoveToXyInterleavesTheShorterAxisByRoundedRatios) {
    struct Case {
        int dx;
        int dy;
        std::string order;
    };
    const Case cases[] = {
        {3, 5, "XYYXYYXY"},  // X at iterations 1, 3, 5
        {2, 4, "YXYXYY"},    // X at 2 and 3: round(0.5) = 0, round(1.5) = 2
        {-3, 5, "XYYXYYXY"}, {5, 2, "XXYXXYX"}, {0, 3, "YYY"}, {3, 3, "XYXYXY"},
    };
    for (const Case& c : cases) {
        CoreFixture core;
        // The last direction is made that of the move, so that -3 is no reversal and no backlash
        // steps can mix into the expected order.
        core.machine.state.last_dir = {c.dx < 0 ? -1 : 1, 1, 1};
        move_to_xy(core.machine, c.dx / 400.0, c.dy / 400.0, 10);
        const std::string label = std::to_string(c.dx) + ", " + std::to_string(c.dy);
        EXPECT_EQ(axis_order(core), c.order) << label;
        EXPECT_EQ(core.sim.axis(AXIS_X).position, c.dx) << label;
        EXPECT_EQ(core.sim.axis(AXIS_Y).position, c.dy) << label;
        EXPECT_NEAR(core.machine.state.pos_x, c.dx / 400.0, 1e-12) << label;
        EXPECT_NEAR(core.machine.state.pos_y, c.dy / 400.0, 1e-12) << label;
    }
}

TEST(MovesTest, MoveBelowHalfAStepMakesNoStepAndLeavesThePosition) {
    CoreFixture core;
    core.machine.state.pos_x = 1;
    // X is asked to go 0.00075 mm, which is 0.3 of a step and rounds to none. pos_x must stay
    // exactly 1, not take the target, or the position would drift from the steps really made.
    move_to_xy(core.machine, 1.00075, 2.0 / 400, 10);
    EXPECT_EQ(axis_order(core), "YY");
    EXPECT_EQ(core.machine.state.pos_x, 1);
}

TEST(MovesTest, MoveToTheCurrentPointStillReleasesTheMotorsWhenAsked) {
    CoreFixture core;
    core.machine.form.CheckBox16.set_checked(true);
    move_to_xy(core.machine, 0, 0, 10);
    EXPECT_EQ(core.data_writes(), kMotorsOff);
    // Forgets the first release, so that the tail checked below can only come from the second
    // move.
    core.sim.clear_accesses();
    move_to_xy(core.machine, 1.0 / 400, 0, 10);
    EXPECT_EQ(axis_order(core), "X");
    EXPECT_TRUE(ends_with(core.data_writes(), kMotorsOff));
}

TEST(MovesTest, MoveToXyzLetsTheLongestAxisLeadAndStepsInAxisOrder) {
    CoreFixture core;
    move_to_xyz(core.machine, 3.0 / 400, 2.0 / 400, 5.0 / 400, 10);
    // Z has 5 steps and sets the iterations. X (3 of 5) joins at 1, 3 and 5, Y (2 of 5) at 2 and
    // 4, giving XZ, YZ, XZ, YZ, XZ.
    EXPECT_EQ(axis_order(core), "XZYZXZYZXZ");
    EXPECT_EQ(core.sim.axis(AXIS_X).position, 3);
    EXPECT_EQ(core.sim.axis(AXIS_Y).position, 2);
    EXPECT_EQ(core.sim.axis(AXIS_Z).position, 5);
    EXPECT_NEAR(core.machine.state.pos_z, 5.0 / 400, 1e-12);
}

TEST(MovesTest, StopSetBeforeAMoveMakesNoStepButStillReleasesTheMotors) {
    CoreFixture core;
    core.machine.form.CheckBox16.set_checked(true);
    core.machine.state.stop_flag = true;
    move_to_xy(core.machine, 1, 1, 10);
    move_to_xyz(core.machine, 1, 1, 1, 10);
    down_up(core.machine, 1, 10);
    // One release for each of the three calls, with no step between them.
    const Bytes three_times{0x00, 0x70, 0x00, 0x00, 0x70, 0x00, 0x00, 0x70, 0x00};
    EXPECT_EQ(core.data_writes(), three_times);
    EXPECT_EQ(core.machine.state.pos_x, 0);
}

TEST(MovesTest, NoAnswerToTheQuestionDuringAMoveEndsItWithoutReleasingTheMotors) {
    for (const bool three_d : {false, true}) {
        CoreFixture core;
        core.machine.form.CheckBox16.set_checked(true);
        core.host.queue_answer(false);
        // At speed 10 a step period is 1.8 / (400 * 10) s = 450 µs, so the question comes at most
        // some 44 periods into the move. Uninterrupted, the record would hold 800 letters in XY or
        // 1200 in XYZ, hence the loose bounds below.
        core.host.schedule([&core] { go_stop(core.machine, "Продолжить ?"); },
                           core.host.now() + 20'000'000, true);
        if (three_d) {
            move_to_xyz(core.machine, 1, 1, 1, 10);
        } else {
            move_to_xy(core.machine, 1, 1, 10);
        }
        const std::string order = axis_order(core);
        EXPECT_GT(order.size(), 10u) << three_d;
        EXPECT_LT(order.size(), 400u) << three_d;
        EXPECT_FALSE(ends_with(core.data_writes(), kMotorsOff)) << three_d;
        EXPECT_TRUE(core.machine.state.stop_flag) << three_d;
    }
}

TEST(MovesTest, DownUpSwitchesTheSpindleAfterADescentAndAfterALift) {
    CoreFixture core;
    MachineState& s = core.machine.state;
    core.machine.form.CheckBox11.set_checked(true);
    s.travel_height = 1;
    s.pos_z = 1;
    down_up(core.machine, 0, 10);
    Bytes descent = core.data_writes();
    // Exactly three bytes a step: switching the spindle writes nothing itself. The new bit stays
    // in spindle_bits and goes out with the next step's bytes, which is why the whole lift below
    // carries 128.
    ASSERT_EQ(descent.size(), 3u * 400);
    for (const std::uint8_t b : descent) {
        ASSERT_LT(b, 128);
    }
    EXPECT_EQ(s.spindle_bits, 128);

    core.sim.clear_accesses();
    down_up(core.machine, 1, 10);
    const Bytes lift = core.data_writes();
    ASSERT_EQ(lift.size(), 3u * 400);
    for (const std::uint8_t b : lift) {
        ASSERT_GE(b, 128);
    }
    EXPECT_EQ(s.spindle_bits, 0);
    EXPECT_NEAR(s.pos_z, 1, 1e-9);
}

TEST(MovesTest, SpindleRuleComparesHeightsToOneDecimal) {
    struct Case {
        double z;
        int spindle;
    };
    // With a travel height of 1, 0.96 and 1.04 both round to 1.0 and count as lifted, while 0.94
    // rounds to 0.9 and turns the spindle on. Each move goes to the height it starts from, so the
    // rule is seen to work without a step.
    for (const Case& c : {Case{0.96, 0}, Case{1.04, 0}, Case{0.94, 128}, Case{2, 0}}) {
        CoreFixture core;
        core.machine.form.CheckBox11.set_checked(true);
        core.machine.state.travel_height = 1;
        core.machine.state.pos_z = c.z;
        down_up(core.machine, c.z, 10);
        EXPECT_TRUE(core.data_writes().empty()) << c.z;
        EXPECT_EQ(core.machine.state.spindle_bits, c.spindle) << c.z;
    }
}

TEST(MovesTest, DownUpReleasesTheMotorsBeforeTheZMove) {
    CoreFixture core;
    core.machine.form.CheckBox16.set_checked(true);
    down_up(core.machine, 0, 10);
    EXPECT_EQ(core.data_writes(), kMotorsOff);
    core.sim.clear_accesses();
    down_up(core.machine, 2.0 / 400, 10);
    const Bytes bytes = core.data_writes();
    // Three bytes of release and two steps of three. Nothing follows the steps, unlike an XY move,
    // which releases at its end.
    ASSERT_EQ(bytes.size(), 9u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), kMotorsOff);
    EXPECT_EQ(axis_order(core), "ZZ");
}

TEST(MovesTest, ContinueWindowWidthFollowsTheQuestionsLengthInCharacters) {
    struct Case {
        std::string question;
        int width;
    };
    // The width changes between 12 and 13 characters. Cyrillic letters take two bytes in UTF-8, so
    // counting bytes would misjudge the first question.
    const Case cases[] = {
        {"Продолжить ?", 160},  // 12 characters, 22 bytes
        {"Продолжить ?!", 320},
        {"Выход за пределы, продолжить?", 320},
        {"Continue?", 160},
    };
    for (const Case& c : cases) {
        CoreFixture core;
        go_stop(core.machine, c.question);
        EXPECT_EQ(core.forms.F_stop.width, c.width) << c.question;
        EXPECT_EQ(core.forms.F_stop.Label1.caption(), c.question);
    }
}

TEST(MovesTest, ContinueAnswersSetTheStopOrGoOn) {
    for (const bool yes : {true, false}) {
        CoreFixture core;
        MainForm& f = core.machine.form;
        core.host.queue_answer(yes);
        // Both flags start at the value the test rejects, so it also fails if the scheduled action
        // never runs during the question.
        bool timer_on_while_asking = true;
        bool window_shown = false;
        core.host.schedule(
            [&] {
                timer_on_while_asking = f.Timer4.enabled();
                window_shown = core.forms.F_stop.visible;
            },
            core.host.now(), true);
        EXPECT_EQ(go_stop(core.machine, "Выход за пределы, продолжить?"), yes);
        EXPECT_EQ(core.machine.state.stop_flag, !yes);
        EXPECT_TRUE(f.CheckBox19.checked()) << "the table watching is the table question's";
        EXPECT_FALSE(timer_on_while_asking);
        EXPECT_TRUE(window_shown);
        EXPECT_TRUE(f.Timer4.enabled());
        EXPECT_FALSE(core.forms.F_stop.visible);
        EXPECT_EQ(core.forms.F_stop.L_stop.caption(), "");
        EXPECT_EQ(core.host.transcript(),
                  std::vector<std::string>{"question: Выход за пределы, продолжить?"});
    }
}

TEST(MovesTest, NestedQuestionIsAnsweredFirstAndTheOuterOneAsksAgain) {
    CoreFixture core;
    MainForm& f = core.machine.form;
    core.host.queue_answer(true);   // the inner STOP question
    core.host.queue_answer(false);  // the outer table question
    core.host.schedule([&core] { go_stop(core.machine, "Продолжить ?"); }, core.host.now(), true);
    std::vector<std::size_t> questions_when_timer_changed;
    // Records how many questions had been asked at each change of the timer, which shows that the
    // inner question, ending first, does not turn it on while the outer one is still open.
    f.Timer4.on_update = [&] {
        questions_when_timer_changed.push_back(core.host.transcript().size());
    };
    go_stop(core.machine, "Выход за пределы, продолжить?");
    EXPECT_EQ(core.host.transcript(), (std::vector<std::string>{
                                          "question: Выход за пределы, продолжить?",
                                          "question: Продолжить ?",
                                          "question: Выход за пределы, продолжить?",
                                      }));
    EXPECT_TRUE(core.machine.state.stop_flag);  // the outer "no"
    // The outer question's 29 characters need the wide window again after the inner one had
    // narrowed it to 160.
    EXPECT_EQ(core.forms.F_stop.width, 320);
    // Off before the first question, on again only once the outer one has its answer.
    EXPECT_EQ(questions_when_timer_changed, (std::vector<std::size_t>{0, 3}));
    EXPECT_TRUE(f.Timer4.enabled());
}

// STOP pressed while the question is open (B_stop, or Esc, sets stop_flag): the question ends as
// answered "НЕТ", whatever the window's buttons say; asked while stopping, it asks nothing.
TEST(MovesTest, AStopWhileTheQuestionIsOpenIsItsNo) {
    CoreFixture core;
    // A yes is ready on purpose: the false result below then comes from the stop flag, not from
    // the answer.
    core.host.queue_answer(true);
    core.host.schedule([&core] { core.machine.state.stop_flag = true; }, core.host.now(), true);
    EXPECT_FALSE(go_stop(core.machine, "Продолжить ?"));
    EXPECT_TRUE(core.machine.state.stop_flag);
    EXPECT_FALSE(core.forms.F_stop.visible);
    EXPECT_EQ(core.forms.F_stop.waiting, 0);
    EXPECT_EQ(core.forms.F_stop.L_stop.caption(), "");
    EXPECT_TRUE(core.machine.form.Timer4.enabled());

    // The flag is still set from above, so the second call must return false and leave the
    // transcript as long as it was.
    const std::size_t asked = core.host.transcript().size();
    EXPECT_FALSE(go_stop(core.machine, "Продолжить ?"));
    EXPECT_EQ(core.host.transcript().size(), asked);
}

}  // namespace
}  // namespace mirtak
