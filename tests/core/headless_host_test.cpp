/*
 * Drives the headless host mostly on its virtual clock, where time moves by a set cost per pump
 * and per port access and jumps over idle stretches, so timing comes out the same on each run.
 * Timers fire and the continue window is answered while the host pumps, and the waits pump on the
 * caller's behalf. Scheduled actions either nest inside such waits or are held for run_scheduled.
 * The tests take a start reading and compare differences, so they do not depend on where the clock
 * begins.
 */
#include "core/headless_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/controls.h"
#include "core/forms.h"
#include "core/moves.h"

namespace mirtak {
namespace {

// One millisecond in the clock's unit, the nanosecond.
constexpr std::int64_t kMs = 1'000'000;

// Both costs are in nanoseconds, the pump's first; being of one type, swapped arguments would
// still compile.
HeadlessHostOptions costs(std::int64_t pump_ns, std::int64_t port_ns) {
    return {.real_time = false, .pump_cost_ns = pump_ns, .port_access_cost_ns = port_ns};
}

// The continue window with "ДА" and "НЕТ" answering, as the program wires them.
void wire_answers(ContinueForm& dialog) {
    dialog.Button1.on_click = [&dialog] { answer_continue(dialog, true); };
    dialog.Button2.on_click = [&dialog] { answer_continue(dialog, false); };
}

TEST(HeadlessHostTest, VirtualClockAdvancesByPumpAndPortCostsOnly) {
    HeadlessHost host(costs(700, 300));
    EXPECT_EQ(host.frequency(), 1'000'000'000);
    const std::int64_t start = host.now();
    // Reading the clock is free, so code that only polls now() without pumping would never see
    // time move.
    EXPECT_EQ(host.now(), start);
    host.pump();
    host.charge_port_access();
    host.charge_port_access();
    EXPECT_EQ(host.now() - start, 700 + 2 * 300);
    EXPECT_EQ(host.pumps(), 1);
}

TEST(HeadlessHostTest, LongWaitJumpsOverIdleTimeInsteadOfCrawling) {
    HeadlessHost host(costs(1000, 1000));
    const std::int64_t start = host.now();
    // At 1000 ns a pump, crawling through ten minutes would take 600 million pumps.
    host.pump_until(start + 600'000 * kMs);  // ten minutes
    EXPECT_GE(host.now(), start + 600'000 * kMs);
    EXPECT_LE(host.pumps(), 2);

    // With a 333 ms timer the wait pumps about once per firing, not once per pump cost.
    Timer timer(Placement{}, "Timer4", 333);
    int fired = 0;
    timer.on_timer = [&fired] { ++fired; };
    host.attach_timer(timer);
    const std::int64_t pumps = host.pumps();
    host.idle(10'000 * kMs);
    // 10,000 ms hold 30 whole periods of 333 ms, the last ending at 9,990 ms. The limit of 35
    // pumps leaves a little room for those that fire nothing, such as the one that ends the wait.
    EXPECT_EQ(fired, 30);
    EXPECT_LE(host.pumps() - pumps, 35);
}

TEST(HeadlessHostTest, WaitPumpsAtLeastOnceEvenWhenNothingIsDue) {
    HeadlessHost host(costs(1000, 1000));
    // The target asks for no waiting, but a loop of such waits must still let timers and answers
    // through, hence the one pump.
    host.pump_until(0);
    EXPECT_EQ(host.pumps(), 1);
}

TEST(HeadlessHostTest, TimersFireInVirtualTimeWhileEnabledAndRestartOnEnable) {
    HeadlessHost host(costs(1000, 1000));
    Timer timer(Placement{}, "Timer1", 500);
    std::vector<std::int64_t> fired_at;
    timer.on_timer = [&] { fired_at.push_back(host.now()); };
    const std::int64_t start = host.now();
    host.attach_timer(timer);
    // 1200 ms cover the firings at about 500 and 1000 ms; the third would come at 1500.
    host.idle(1200 * kMs);
    ASSERT_EQ(fired_at.size(), 2u);
    EXPECT_GE(fired_at[0] - start, 500 * kMs);
    EXPECT_LT(fired_at[0] - start, 501 * kMs);
    EXPECT_GE(fired_at[1] - fired_at[0], 500 * kMs);

    // Periods that pass while the timer is off are lost, not made up for later.
    timer.set_timer_enabled(false);
    host.idle(2000 * kMs);
    EXPECT_EQ(fired_at.size(), 2u);

    // Enabling this way starts a full interval from now, so the 700 ms hold one firing at about
    // 500.
    timer.set_timer_enabled(true);
    const std::int64_t enabled_at = host.now();
    host.idle(700 * kMs);
    ASSERT_EQ(fired_at.size(), 3u);
    EXPECT_GE(fired_at[2] - enabled_at, 500 * kMs);

    // A new interval also counts from the moment it is set: firings at about 100 and 200 ms fit
    // into the 250, which brings the total from 3 to 5.
    timer.set_interval(100);
    const std::int64_t changed_at = host.now();
    host.idle(250 * kMs);
    ASSERT_EQ(fired_at.size(), 5u);
    EXPECT_GE(fired_at[3] - changed_at, 100 * kMs);
}

// Pump by pump, a timer fires at the first pump at or after its due time, whatever another timer
// or a handler did to the due times since: a timer attached later with a shorter interval, one
// whose handler shortens another's interval, and one enabled again without a restart, which keeps
// the due time it had and so fires at the next pump.
TEST(HeadlessHostTest, EachTimerFiresAtTheFirstPumpAtOrAfterItsDueTime) {
    HeadlessHost host(costs(1000, 1000));
    Timer slow(Placement{}, "Timer1", 900);
    Timer fast(Placement{}, "Timer4", 7);
    std::vector<std::pair<std::string, std::int64_t>> fired;
    const std::int64_t start = host.now();
    slow.on_timer = [&] { fired.emplace_back("slow", (host.now() - start) / kMs); };
    fast.on_timer = [&] {
        fired.emplace_back("fast", (host.now() - start) / kMs);
        // The second firing of the fast timer is at 17 ms; the 30 ms set here count from then, so
        // the slow one fires at 47 instead of 900.
        if (fired.size() == 2) {
            slow.set_interval(30);
        }
    };
    host.attach_timer(slow);
    // 3000 pumps of 1000 ns make 3 ms, so the fast timer, attached then with 7 ms, first fires at
    // 10.
    for (int i = 0; i < 3000; ++i) {
        host.pump();
    }
    host.attach_timer(fast);
    while (host.now() - start < 50 * kMs) {
        host.pump();
    }
    // The slow timer fired at 47 and is next due at 77. set_enabled, unlike set_timer_enabled,
    // leaves that due time alone, so it is long past when the timer comes back at 200 and the
    // single pump below fires it.
    slow.set_enabled(false);
    while (host.now() - start < 200 * kMs) {
        host.pump();
    }
    fast.set_timer_enabled(false);
    slow.set_enabled(true);
    host.pump();
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"fast", 10},  {"fast", 17},  {"fast", 24},  {"fast", 31},  {"fast", 38},  {"fast", 45},
        {"slow", 47},  {"fast", 52},  {"fast", 59},  {"fast", 66},  {"fast", 73},  {"fast", 80},
        {"fast", 87},  {"fast", 94},  {"fast", 101}, {"fast", 108}, {"fast", 115}, {"fast", 122},
        {"fast", 129}, {"fast", 136}, {"fast", 143}, {"fast", 150}, {"fast", 157}, {"fast", 164},
        {"fast", 171}, {"fast", 178}, {"fast", 185}, {"fast", 192}, {"fast", 199}, {"slow", 200}};
    EXPECT_EQ(fired, expected);
}

TEST(HeadlessHostTest, TimerIsNotReenteredWhileItsHandlerRuns) {
    HeadlessHost host(costs(1000, 1000));
    Timer timer(Placement{}, "Timer4", 333);
    int depth = 0;
    int deepest = 0;
    int fired = 0;
    timer.on_timer = [&] {
        ++depth;
        ++fired;
        deepest = std::max(deepest, depth);
        if (fired == 1) {
            // The wait spans about six periods of the timer, each a chance to enter the handler
            // again.
            host.idle(2000 * kMs);  // a nested motion that pumps for a while
        }
        --depth;
    };
    host.attach_timer(timer);
    host.idle(3000 * kMs);
    EXPECT_EQ(deepest, 1);
    // The nested wait ends at about 2333 ms of the 3000, which leaves time for at least one more
    // firing: the block lasts only as long as the handler.
    EXPECT_GE(fired, 2);
}

TEST(HeadlessHostTest, NestingActionsArriveInsideWaitsAndOthersOnlyAtTheTopLevel) {
    HeadlessHost host(costs(1000, 1000));
    const std::int64_t start = host.now();
    std::vector<std::string> log;
    // The last argument tells whether the action may run inside a wait; with false it is held
    // until run_scheduled.
    host.schedule([&] { log.push_back("top 2"); }, start + 20 * kMs, false);
    host.schedule([&] { log.push_back("click at " + std::to_string((host.now() - start) / kMs)); },
                  start + 10 * kMs, true);
    host.schedule([&] { log.push_back("top 1"); }, start + 5 * kMs, false);

    host.idle(30 * kMs);  // a motion running: only the nesting click gets through
    EXPECT_EQ(log, std::vector<std::string>{"click at 10"});

    host.run_scheduled();
    // Both held actions are overdue by now and run by due time, 5 ms before 20 ms, not in the
    // order they were scheduled.
    EXPECT_EQ(log, (std::vector<std::string>{"click at 10", "top 1", "top 2"}));
}

TEST(HeadlessHostTest, RunScheduledIdlesUntilEachActionIsDueAndStopsOnTerminate) {
    HeadlessHost host(costs(1000, 1000));
    const std::int64_t start = host.now();
    std::vector<std::int64_t> ran_at;
    host.schedule([&] { ran_at.push_back(host.now() - start); }, start + 40 * kMs, false);
    host.schedule(
        [&] {
            ran_at.push_back(host.now() - start);
            host.terminate();
        },
        start + 50 * kMs, true);
    // This action would leave a -1, but the one at 50 ms terminates the host first, so the list
    // stays at two.
    host.schedule([&] { ran_at.push_back(-1); }, start + 60 * kMs, false);
    host.run_scheduled();
    ASSERT_EQ(ran_at.size(), 2u);
    EXPECT_GE(ran_at[0], 40 * kMs);
    EXPECT_GE(ran_at[1], 50 * kMs);
    EXPECT_TRUE(host.terminated());
}

TEST(HeadlessHostTest, TranscriptRecordsBoxesBeepsAndEachNewQuestion) {
    HeadlessHost host;
    std::ostringstream echo;
    host.set_echo(&echo);
    ContinueForm dialog;
    wire_answers(dialog);
    host.message_box("Фай конфигурации отсутствует", "Mirtak-cnc 7.3");
    host.error_box("'x' не является числом");
    host.beep();
    dialog.Label1.set_caption("Продолжить ?");
    host.show_continue(dialog);
    // A question is recorded when its caption changes or when the one before has been answered.
    // This call meets neither condition and adds no line, while the last call below repeats its
    // caption after an answer and does.
    host.show_continue(dialog);  // shown again, same question, no answer yet
    dialog.Label1.set_caption("Выход за пределы, продолжить?");
    host.show_continue(dialog);
    host.pump();  // answered
    host.show_continue(dialog);
    const std::vector<std::string> expected{
        "message: Фай конфигурации отсутствует",
        "error: 'x' не является числом",
        "beep",
        "question: Продолжить ?",
        "question: Выход за пределы, продолжить?",
        "question: Выход за пределы, продолжить?",
    };
    EXPECT_EQ(host.transcript(), expected);
    std::string all;
    for (const std::string& line : expected) {
        all += line + "\n";
    }
    // The echo gets the same lines as the transcript, each closed by a line feed.
    EXPECT_EQ(echo.str(), all);
}

TEST(HeadlessHostTest, ContinueQuestionTakesQueuedAnswersInOrderThenNo) {
    HeadlessHost host;
    ContinueForm dialog;
    wire_answers(dialog);
    host.queue_answer(false);
    host.queue_answer(true);
    std::vector<std::string> answers;
    // Two answers are queued for three questions; the third finds the queue empty and is answered
    // with no.
    for (int i = 0; i < 3; ++i) {
        host.show_continue(dialog);
        EXPECT_TRUE(dialog.visible);
        host.pump();
        EXPECT_FALSE(dialog.visible);
        answers.push_back(dialog.L_stop.caption());
        // Cleared so that the next round cannot take this answer for its own, and so that the pump
        // after the loop would show a stray one.
        dialog.L_stop.set_caption("");
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"no", "yes", "no"}));
    host.pump();  // hidden: nothing more is answered
    EXPECT_EQ(dialog.L_stop.caption(), "");
}

TEST(HeadlessHostTest, OpenFileSucceedsWhenAFileNameIsPreset) {
    HeadlessHost host;
    FileDialog dialog(Placement{}, "OpenFile");
    EXPECT_FALSE(host.open_file(dialog));
    // The name alone decides: the test creates no such file.
    dialog.file_name = "/tmp/a.dxf";
    EXPECT_TRUE(host.open_file(dialog));
}

TEST(HeadlessHostTest, RealTimeClockIsMonotonicAndIgnoresCosts) {
    HeadlessHost host({.real_time = true, .pump_cost_ns = 1'000'000'000, .port_access_cost_ns = 0});
    const std::int64_t a = host.now();
    host.charge_port_access();
    host.pump();
    const std::int64_t b = host.now();
    // Two readings may fall on the same tick, so equal values must pass.
    EXPECT_GE(b, a);
    EXPECT_EQ(host.frequency(), 1'000'000'000);
}

}  // namespace
}  // namespace mirtak
