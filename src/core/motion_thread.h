#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "core/motion_executor.h"

namespace mirtak {

// The steps made on a motion thread of their own, paced by busy-waiting on the steady clock, so
// that painting on the interface thread can never hold a step back. For a host whose counter is
// the steady clock in ns (the Qt host, the headless host on the real clock).
//
// Each run is prepared on the interface thread from the machine state and the controls (the port,
// the wiring, the spindle bits, the switch check, the phase, the position, the pacing stamp and
// period) and handed over whole; the motion thread then does the pacing, the status reads and the
// limit tests, the refusal of a step, the port writes and the position counting, touching nothing
// of the machine but its port and its stop_flag. It allocates nothing, calls no host and takes no
// lock but the port's own access lock. Meanwhile the interface thread pumps its event loop, and
// after every pump copies the published position and gauge into the machine state, where the
// display and the trace read them. STOP (stop_flag) and a signal that asks the program to end or
// to stop are atomic flags the motion thread looks at before each step and during its wait, so the
// run ends at the next step; a failed write or status read ends it at once. When the run is over
// the interface thread takes its end state into the machine and tells the operator of a failure,
// as the inline executor would have. The position of the running axis is the motion thread's until
// its run ends: a handler that sets it meanwhile is overruled by the run's end position.
//
// A motion started by a handler inside that wait (a nested move, or motors_off from STOP) waits,
// pumping, until the run in progress has ended, and then runs: the operator sees the same motions
// as inline, only the nested one starts at the end of the current run on one axis instead of
// between two of its steps.
class MotionThread : public MotionExecutor {
  public:
    MotionThread();
    // Ends the thread; no run may be in progress.
    ~MotionThread() override;
    MotionThread(const MotionThread&) = delete;
    MotionThread& operator=(const MotionThread&) = delete;

    bool run_steps(Machine& m, const StepRun& run) override;
    bool release_motors(Machine& m, int attempts) override;

    // For an exit() under a run, on the interface thread (a library may end the process from
    // inside a pump): the run handed over, if any, stops at its next step and is waited for
    // without pumping. Its end state is not taken; the thread makes no access afterwards.
    void end_run_at_exit();

    // Asks for what a motion thread on a real machine should have, as far as the system allows,
    // and says in one line what it got: SCHED_FIFO (RLIMIT_RTPRIO or CAP_SYS_NICE) or normal
    // scheduling, the process's present memory locked (RLIMIT_MEMLOCK or CAP_IPC_LOCK) or not,
    // and one core to itself. Not asked for by the tests: a busy-waiting real-time thread takes
    // its core from everything else.
    std::string ask_for_real_time();

    struct Request;

  private:
    // Hands `request` to the motion thread and waits for it, pumping; returns once its end state
    // is in the machine.
    void run(Machine& m, Request& request);
    // A run handed over earlier by a handler further down the stack: waited for, and its end
    // state taken into the machine.
    void finish_pending(Machine& m);
    void take_end_state(Machine& m, Request& request);
    void serve();

    std::atomic<Request*> handed_over_{nullptr};
    // The run whose end state the machine has not yet taken; interface thread only.
    Request* pending_ = nullptr;
    // The motion thread's id with the system, once it has started.
    std::atomic<long> thread_id_{0};
    std::thread thread_;
};

}  // namespace mirtak
