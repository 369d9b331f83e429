/*
 * Runs a handler and turns an exception that leaves it into an error box and a false result. The
 * Machine overload first counts the handler in the shared MachineState, then passes the call to
 * the Host overload.
 */
#include "core/handler_guard.h"

#include <exception>
#include <new>
#include <string>

#include "core/termination_signals.h"

namespace mirtak {

namespace {

constexpr const char* kOutOfMemory = "Недостаточно памяти";

// Counts a handler as running from its start to its end, also when it throws.
class HandlerDepth {
  public:
    explicit HandlerDepth(MachineState& s) : state_(s) {
        note_handler_started();
        // Clears the flags on the step from depth 0 to 1; a nested handler finds depth 1 or more
        // and leaves them as they are.
        if (state_.handler_depth++ == 0) {
            state_.read_failure_told = false;
            state_.write_failure_told = false;
            state_.settings_unread_told = false;
        }
    }
    ~HandlerDepth() {
        --state_.handler_depth;
        note_handler_ended();
    }
    HandlerDepth(const HandlerDepth&) = delete;
    HandlerDepth& operator=(const HandlerDepth&) = delete;

  private:
    MachineState& state_;
};

}  // namespace

bool guarded(Host& host, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::bad_alloc&) {
        host.error_box(kOutOfMemory);
    } catch (const std::exception& e) {
        host.error_box(e.what());
    } catch (...) {
        host.error_box("Непредвиденная ошибка");
    }
    return false;
}

bool guarded(Machine& m, const std::function<void()>& handler) {
    // Outlives the inner call, so the handler still counts as running while its error box is
    // shown.
    const HandlerDepth depth(m.state);
    return guarded(m.host, handler);
}

}  // namespace mirtak
