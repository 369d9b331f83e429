#pragma once

#include <memory>

namespace mirtak {

// What a thread needs for the fault handlers to run when it faults, made at the entry of every
// thread the program starts and kept for the thread's whole life (the main thread's when the
// handlers are installed): an alternate signal stack of its own, since a stack overflow leaves no
// room on the thread's own stack for the handler that releases the machine, and the faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL) let through, since a thread that faults with them blocked is
// ended by the system without its handler. Restores the thread's previous stack and mask when it
// goes. Windows raises no signal on a stack overflow: there it does nothing.
class FaultStack {
  public:
    FaultStack();
    ~FaultStack();
    FaultStack(const FaultStack&) = delete;
    FaultStack& operator=(const FaultStack&) = delete;

  private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

}  // namespace mirtak
