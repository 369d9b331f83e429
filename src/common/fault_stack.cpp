/*
 * Gives the calling thread a heap-allocated signal stack and unblocks the fault signals, keeping
 * the earlier stack and mask in Kept. The destructor puts both back, so it has to run on the
 * thread that ran the constructor.
 */
#include "common/fault_stack.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace mirtak {

namespace {

// Room for the handler and whatever the channel's emergency write calls, and for the sanitizers'
// handlers wrapped around it.
constexpr long kStackSize = 64 * 1024;

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

}  // namespace

struct FaultStack::Kept {
    std::unique_ptr<char[]> stack;
    stack_t previous_stack{};
    sigset_t previous_mask{};
    bool stack_set = false;
};

FaultStack::FaultStack() : kept_(std::make_unique<Kept>()) {
    // sysconf gives -1 when it has no value; the larger of the two is then kStackSize.
    const auto size = static_cast<std::size_t>(std::max(kStackSize, sysconf(_SC_SIGSTKSZ)));
    kept_->stack = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = kept_->stack.get();
    stack.ss_size = size;
    kept_->stack_set = sigaltstack(&stack, &kept_->previous_stack) == 0;
    sigset_t faults;
    sigemptyset(&faults);
    for (const int signal : kFaults) {
        sigaddset(&faults, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &faults, &kept_->previous_mask);
}

FaultStack::~FaultStack() {
    pthread_sigmask(SIG_SETMASK, &kept_->previous_mask, nullptr);
    // Done before kept_ frees the memory, so the thread never keeps a freed stack registered.
    if (kept_->stack_set) {
        sigaltstack(&kept_->previous_stack, nullptr);
    }
}

}  // namespace mirtak
