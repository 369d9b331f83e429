#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/host.h"

namespace mirtak {

struct HeadlessHostOptions {
    // false: a virtual clock in ns, advanced by the costs below and by jumps over idle waits,
    // so pacing is deterministic and a long job takes little real time. true: the steady clock.
    bool real_time = false;
    std::int64_t pump_cost_ns = 1000;
    std::int64_t port_access_cost_ns = 1000;
};

// The host of the console and the tests: no window; message boxes, errors, questions and beeps
// become transcript lines ("message: TEXT", "error: TEXT", "question: TEXT", "beep"); the continue
// question takes the next queued answer (none queued: "no"), clicked on its button; timers fire in
// the clock's time.
class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(HeadlessHostOptions options = {});
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    std::int64_t frequency() override;
    std::int64_t now() override;
    void pump() override;
    void pump_until(std::int64_t deadline) override;
    void attach_timer(Timer& timer) override;
    void message_box(std::string_view text, std::string_view caption) override;
    void error_box(std::string_view text) override;
    void show_continue(ContinueForm& dialog) override;
    void beep() override;
    bool open_file(FileDialog& dialog) override;
    void terminate() override;

    // Each transcript line is also written here, as it happens (nullptr: kept only).
    void set_echo(std::ostream* out);
    const std::vector<std::string>& transcript() const;

    // Answers for the continue question, taken in order.
    void queue_answer(bool yes);

    // An action of the operator, delivered at `due_ns` on the clock: by the next pump() that comes
    // at or after that time when `may_nest` (a click that arrives while a handler runs), or by
    // run_scheduled() at the top level otherwise.
    void schedule(std::function<void()> action, std::int64_t due_ns, bool may_nest);

    // Runs every scheduled action in order at the top level, idling (pumping, timers firing)
    // until each one is due. Returns when none is left, terminate() was asked, or a signal asked
    // the program to end (no action is delivered after that, nested or not).
    void run_scheduled();

    // Idles for `ns`: pumps, timers fire, due actions are delivered.
    void idle(std::int64_t ns);

    // The cost of one port access on the virtual clock; hang this on the port's access listener.
    void charge_port_access();

    bool terminated() const;

    // How many times the event loop has been pumped so far.
    std::int64_t pumps() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mirtak
