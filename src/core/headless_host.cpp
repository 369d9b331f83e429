#include "core/headless_host.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "core/controls.h"
#include "core/forms.h"
#include "core/termination_signals.h"

namespace mirtak {

namespace {

// The virtual clock starts as a counter would on a machine that has been up for some days, so the
// first pacing call after start-up, whose previous stamp is 0, does not wait.
constexpr std::int64_t kVirtualStartNs = 1'000'000'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
// How long an idle wait runs before it looks again whether a signal asked the program to end.
constexpr std::int64_t kSignalCheckNs = 10 * kNsPerMs;

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A timer fires at most once per millisecond, so a zero interval cannot stall the clock.
std::int64_t interval_ns(const Timer& timer) {
    return std::max(timer.interval(), 1) * kNsPerMs;
}

struct TimerSlot {
    Timer* timer = nullptr;
    std::int64_t due = 0;
    bool running = false;
};

struct ScheduledAction {
    std::uint64_t id = 0;
    std::function<void()> action;
    std::int64_t due = 0;
    bool may_nest = false;
};

// Marks a timer's handler as running for as long as it runs, also when it throws.
class RunningMark {
  public:
    explicit RunningMark(TimerSlot& slot) : slot_(slot) { slot_.running = true; }
    ~RunningMark() { slot_.running = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

  private:
    TimerSlot& slot_;
};

}  // namespace

struct HeadlessHost::Impl {
    explicit Impl(HeadlessHostOptions o) : options(o) {}

    HeadlessHostOptions options;
    std::int64_t virtual_now = kVirtualStartNs;
    std::int64_t pump_count = 0;
    bool terminated = false;

    std::vector<std::string> transcript;
    std::ostream* echo = nullptr;

    std::deque<bool> answers;
    ContinueForm* dialog = nullptr;
    // The question last written to the transcript; forgotten when it is answered.
    std::optional<std::string> shown_question;

    // Shared so that a timer's restart hook, which may outlive the host, can tell it is gone.
    std::vector<std::shared_ptr<TimerSlot>> timers;
    // At or before every timer's due time, enabled or not (a timer enabled again without a restart
    // keeps its due time). A job pumps millions of times between two firings: before this moment
    // a pump has no timer to look at.
    std::int64_t timers_due_from = std::numeric_limits<std::int64_t>::max();

    // Kept in the order of their due times, ties in the order they were scheduled.
    std::vector<ScheduledAction> scheduled;
    std::uint64_t next_id = 0;

    std::int64_t now() const { return options.real_time ? steady_now_ns() : virtual_now; }

    void record(std::string line) {
        if (echo != nullptr) {
            *echo << line << '\n';
        }
        transcript.push_back(std::move(line));
    }

    // Once a signal asked the program to end, no further action of the script is delivered: the
    // running handler stops at its next step and the console closes.
    void deliver_nested_action() {
        if (scheduled.empty() || termination_requested()) {
            return;
        }
        const std::int64_t t = now();
        const auto it =
            std::find_if(scheduled.begin(), scheduled.end(),
                         [t](const ScheduledAction& a) { return a.may_nest && a.due <= t; });
        if (it == scheduled.end()) {
            return;
        }
        const std::function<void()> action = std::move(it->action);
        scheduled.erase(it);
        action();
    }

    void timer_due_at(std::int64_t due) { timers_due_from = std::min(timers_due_from, due); }

    void fire_due_timers() {
        if (now() < timers_due_from) {
            return;
        }
        // The loop below moves due times on; it starts the bound afresh, and every due time it or
        // a handler sets lowers it again.
        timers_due_from = std::numeric_limits<std::int64_t>::max();
        for (const auto& slot : timers) {
            timer_due_at(slot->due);
        }
        // By index: a handler may attach timers, and pumps inside it run this loop nested.
        for (std::size_t i = 0; i < timers.size(); ++i) {
            const TimerSlot& waiting = *timers[i];
            const std::int64_t t = now();
            if (!waiting.timer->enabled() || waiting.running || waiting.due > t) {
                continue;
            }
            // Held for the handler's run: the handler may attach timers, and drop this one.
            const std::shared_ptr<TimerSlot> slot = timers[i];
            Timer& timer = *slot->timer;
            // The next due time is set before the handler runs, so a handler that restarts its
            // timer has the last word; a late timer does not fire twice to catch up.
            slot->due += interval_ns(timer);
            if (slot->due <= t) {
                slot->due = t + interval_ns(timer);
            }
            timer_due_at(slot->due);
            if (timer.on_timer) {
                const RunningMark mark(*slot);
                timer.on_timer();
            }
        }
    }

    void answer_continue() {
        if (dialog == nullptr || !dialog->visible) {
            return;
        }
        // A question nobody answered is answered "no": the console must never drive on past a
        // table limit or a pause that its script did not agree to.
        bool yes = false;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        shown_question.reset();
        (yes ? dialog->Button1 : dialog->Button2).operator_click();
    }

    // The earliest time at which a pump would have something to do; at `deadline` or later, any
    // time from then on.
    std::int64_t next_event_due(std::int64_t deadline) const {
        const auto it = std::find_if(scheduled.begin(), scheduled.end(),
                                     [](const ScheduledAction& a) { return a.may_nest; });
        const std::int64_t action_due =
            it != scheduled.end() ? it->due : std::numeric_limits<std::int64_t>::max();
        if (timers_due_from >= deadline && action_due >= deadline) {
            return deadline;
        }
        std::int64_t due = action_due;
        for (const auto& slot : timers) {
            if (slot->timer->enabled() && !slot->running) {
                due = std::min(due, slot->due);
            }
        }
        return due;
    }
};

HeadlessHost::HeadlessHost(HeadlessHostOptions options) : impl_(std::make_unique<Impl>(options)) {}

HeadlessHost::~HeadlessHost() = default;

std::int64_t HeadlessHost::frequency() {
    return 1'000'000'000;
}

std::int64_t HeadlessHost::now() {
    return impl_->now();
}

void HeadlessHost::pump() {
    ++impl_->pump_count;
    if (!impl_->options.real_time) {
        impl_->virtual_now += impl_->options.pump_cost_ns;
    }
    impl_->deliver_nested_action();
    impl_->fire_due_timers();
    impl_->answer_continue();
}

void HeadlessHost::pump_until(std::int64_t deadline) {
    pump();
    while (now() < deadline) {
        if (!impl_->options.real_time) {
            // Nothing can happen before the next event: jump to it instead of crawling there.
            const std::int64_t next = impl_->next_event_due(deadline);
            if (next >= deadline) {
                impl_->virtual_now = deadline;
                return;
            }
            impl_->virtual_now = std::max(impl_->virtual_now, next);
        }
        pump();
    }
}

void HeadlessHost::attach_timer(Timer& timer) {
    auto& timers = impl_->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&timer](const auto& slot) { return slot->timer == &timer; }),
                 timers.end());
    auto slot = std::make_shared<TimerSlot>();
    slot->timer = &timer;
    slot->due = impl_->now() + interval_ns(timer);
    impl_->timer_due_at(slot->due);
    timers.push_back(slot);
    Impl* impl = impl_.get();
    timer.on_restart = [weak = std::weak_ptr<TimerSlot>(slot), impl] {
        if (const auto s = weak.lock()) {
            s->due = impl->now() + interval_ns(*s->timer);
            impl->timer_due_at(s->due);
        }
    };
}

void HeadlessHost::message_box(std::string_view text, std::string_view /*caption*/) {
    impl_->record("message: " + std::string(text));
}

void HeadlessHost::error_box(std::string_view text) {
    impl_->record("error: " + std::string(text));
}

void HeadlessHost::show_continue(ContinueForm& dialog) {
    impl_->dialog = &dialog;
    dialog.visible = true;
    const std::string& question = dialog.Label1.caption();
    if (impl_->shown_question != question) {
        impl_->shown_question = question;
        impl_->record("question: " + question);
    }
}

void HeadlessHost::beep() {
    impl_->record("beep");
}

bool HeadlessHost::open_file(FileDialog& dialog) {
    return !dialog.file_name.empty();
}

void HeadlessHost::terminate() {
    impl_->terminated = true;
}

void HeadlessHost::set_echo(std::ostream* out) {
    impl_->echo = out;
}

const std::vector<std::string>& HeadlessHost::transcript() const {
    return impl_->transcript;
}

void HeadlessHost::queue_answer(bool yes) {
    impl_->answers.push_back(yes);
}

void HeadlessHost::schedule(std::function<void()> action, std::int64_t due_ns, bool may_nest) {
    auto& scheduled = impl_->scheduled;
    const auto at =
        std::upper_bound(scheduled.begin(), scheduled.end(), due_ns,
                         [](std::int64_t due, const ScheduledAction& a) { return due < a.due; });
    scheduled.insert(at, ScheduledAction{impl_->next_id++, std::move(action), due_ns, may_nest});
}

void HeadlessHost::run_scheduled() {
    auto& scheduled = impl_->scheduled;
    while (!impl_->terminated && !termination_requested() && !scheduled.empty()) {
        const std::uint64_t id = scheduled.front().id;
        const std::int64_t due = scheduled.front().due;
        if (!impl_->options.real_time) {
            if (now() < due) {
                pump_until(due);
            }
        } else {
            // On the real clock the wait for the next action is cut short by a signal.
            while (now() < due && !termination_requested()) {
                pump_until(std::min(due, now() + kSignalCheckNs));
            }
        }
        // A pump on the way may have delivered it already (a may_nest action).
        const auto it = std::find_if(scheduled.begin(), scheduled.end(),
                                     [id](const ScheduledAction& a) { return a.id == id; });
        if (it == scheduled.end() || impl_->terminated || termination_requested()) {
            continue;
        }
        const std::function<void()> action = std::move(it->action);
        scheduled.erase(it);
        action();
    }
}

void HeadlessHost::idle(std::int64_t ns) {
    pump_until(now() + ns);
}

void HeadlessHost::charge_port_access() {
    if (!impl_->options.real_time) {
        impl_->virtual_now += impl_->options.port_access_cost_ns;
    }
}

bool HeadlessHost::terminated() const {
    return impl_->terminated;
}

std::int64_t HeadlessHost::pumps() const {
    return impl_->pump_count;
}

}  // namespace mirtak
