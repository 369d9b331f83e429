#include "import/temporary_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace mirtak {
namespace {

// One import writes a file per input; a board has a few dozen at most.
constexpr int kSlots = 64;

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> named{false};  // `path` is complete and names a file to remove
    char path[PATH_MAX];
};

Slot slots[kSlots];

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void remove_and_end(int signal) {
    remove_remembered_temporaries();
    // The handler was reset to the default action as it was entered; the signal, held back while
    // the handler runs, ends the process as soon as it returns.
    ::raise(signal);
}

}  // namespace

int remember_temporary(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (slots[i].taken.compare_exchange_strong(free, true)) {
            std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
            slots[i].named.store(true, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot < 0) {
        return;
    }
    slots[slot].named.store(false, std::memory_order_release);
    slots[slot].taken.store(false, std::memory_order_release);
}

void remove_remembered_temporaries() {
    for (Slot& slot : slots) {
        if (slot.named.load(std::memory_order_acquire)) {
            ::unlink(slot.path);
        }
    }
}

void remove_temporaries_on_termination_signals() {
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals) {
        // A signal the process was started ignoring (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

TerminationSignalsHeld::TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kTerminationSignals) {
        sigaddset(&held, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace mirtak
