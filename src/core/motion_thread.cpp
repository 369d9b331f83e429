#include "core/motion_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/fault_stack.h"
#include "core/machine.h"
#include "core/port_failures.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"
#include "port/lpt_constants.h"
#include "port/port_operations.h"

namespace mirtak {

namespace {

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A priority in the middle of the real-time range, or the highest RLIMIT_RTPRIO allows.
std::string fifo_scheduling(pthread_t thread) {
    sched_param param{};
    param.sched_priority =
        (sched_get_priority_min(SCHED_FIFO) + sched_get_priority_max(SCHED_FIFO)) / 2;
    int error = pthread_setschedparam(thread, SCHED_FIFO, &param);
    rlimit limit{};
    if (error == EPERM && getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0 &&
        limit.rlim_cur != RLIM_INFINITY) {
        param.sched_priority = static_cast<int>(limit.rlim_cur);
        error = pthread_setschedparam(thread, SCHED_FIFO, &param);
    }
    if (error != 0) {
        return "normal scheduling (SCHED_FIFO not allowed: " + std::string(std::strerror(error)) +
               ")";
    }
    return "SCHED_FIFO priority " + std::to_string(param.sched_priority);
}

// The memory the steps touch (the code, the port, the stacks) is all there before the first run;
// locking it keeps a page fault out of a step. What the window allocates later is not locked, so
// a small RLIMIT_MEMLOCK cannot make its allocations fail.
std::string lock_memory() {
    if (mlockall(MCL_CURRENT) != 0) {
        return "memory not locked (" + std::string(std::strerror(errno)) + ")";
    }
    return "memory locked";
}

// The motion thread on the last core, and every other thread of the process on the others: the
// interface thread and those it starts from now on, and those started before (the X connection's
// reader, the port log's writer), which would otherwise keep the right to run there. A busy
// interface thread placed on the motion thread's core would take that core from it under normal
// scheduling, and under SCHED_FIFO would itself wait there, with the operator's STOP, until the
// system moved it.
std::string keep_to_one_core(pthread_t thread, pid_t thread_id) {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores < 2) {
        return "one core";
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int core = static_cast<int>(cores - 1);
    CPU_SET(core, &set);
    if (pthread_setaffinity_np(thread, sizeof set, &set) != 0) {
        return "any core";
    }
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const pid_t id =
            static_cast<pid_t>(std::strtol(task.path().filename().c_str(), nullptr, 10));
        cpu_set_t others;
        if (id <= 0 || id == thread_id || sched_getaffinity(id, sizeof others, &others) != 0) {
            continue;
        }
        CPU_CLR(core, &others);
        if (CPU_COUNT(&others) > 0) {
            sched_setaffinity(id, sizeof others, &others);
        }
    }
    return "core " + std::to_string(core);
}

}  // namespace

// Everything a run needs, prepared on the interface thread; the motion thread writes only the
// published and the end fields, and `done` last.
struct MotionThread::Request {
    enum class Kind { steps, release, quit };
    Kind kind = Kind::steps;

    TLptPortConnection* port = nullptr;
    const std::atomic<bool>* stop_flag = nullptr;
    const std::atomic<bool>* held = nullptr;
    std::uint8_t selector = 0;
    std::uint8_t release = 0;
    int spindle = 0;
    Wiring wiring = Wiring::phase_drivers;
    int axis = AXIS_X;
    int sign = 1;
    std::int64_t count = 0;
    int coordinate_direction = 1;
    double steps_per_mm = 1;
    bool check_switches = false;
    bool full_step = false;
    int step_mask = 0;
    int dir_mask = 0;
    // Negative: no period can be computed, the step is not waited for.
    std::int64_t period = -1;
    Pacing pacing = Pacing::paired;
    // A release byte the port refuses is written again, up to this many writes in all.
    int attempts = 1;

    // Moved on by the motion thread from where the run starts.
    int phase = 1;
    int last_output = 0;
    double position = 0;
    std::int64_t stamp = 0;

    std::atomic<double> published_position{0};
    std::atomic<int> published_gauge{-1};

    bool refused = false;
    bool read_failed = false;
    bool write_failed = false;
    bool stopped = false;
    bool taken = false;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> done{false};
};

namespace {

using Request = MotionThread::Request;

bool stopping(const Request& r) {
    return r.stop_flag->load(std::memory_order_relaxed) || termination_requested() ||
           suspension_pending() || r.abandoned.load(std::memory_order_relaxed);
}

bool write_byte(Request& r, int value) {
    return r.port->WriteRegister(r.selector, LPT_DATA, static_cast<std::uint8_t>(value & 0xFF));
}

// The pacing rule of pace_step on the steady clock: one period after the previous stamp; the
// stamp this wait's own beginning for paired steps, its due time for even ones. A stop cuts the
// wait short; no step follows it.
void pace(Request& r) {
    const std::int64_t entry = steady_ns();
    std::int64_t due = entry;
    if (r.period >= 0) {
        due = pacing_deadline(r.stamp, r.period);
        while (steady_ns() < due && !stopping(r)) {
        }
    }
    r.stamp = next_pacing_stamp(r.pacing, entry, due);
}

// The switch test of switch_free on the run's port: false when the switch the step moves toward
// is tripped or the status could not be read.
bool switch_free_for(Request& r) {
    LptPair pair{static_cast<std::uint8_t>(r.selector | LPT_STATUS), 0};
    if (!r.port->ReadPairs(&pair, 1)) {
        r.read_failed = true;
        return false;
    }
    if (r.coordinate_direction > 0) {
        return status_max_free(pair.data);
    }
    switch (r.axis) {
        case AXIS_X:
            return status_x_free(pair.data);
        case AXIS_Y:
            return status_y_free(pair.data);
        default:
            return status_z_free(pair.data);
    }
}

// The bytes of write_step.
bool write_step_bytes(Request& r, int phase) {
    r.port->set_emergency_release(r.selector, r.release);
    const int spindle = r.spindle;
    if (r.wiring == Wiring::phase_drivers) {
        const int output = phase_pattern[phase];
        if (!(write_byte(r, output + spindle) &&
              write_byte(r, output + latch_mask[r.axis] + spindle) &&
              write_byte(r, output + spindle))) {
            return false;
        }
        r.phase = phase;
        r.last_output = output;
        return true;
    }
    const int dir = r.sign > 0 ? r.dir_mask : 0;
    if (!(write_byte(r, dir + spindle) && write_byte(r, dir + r.step_mask + spindle) &&
          write_byte(r, dir + spindle) && write_byte(r, spindle))) {
        return false;
    }
    r.last_output = r.step_mask;
    return true;
}

void make_steps(Request& r) {
    const bool phase_drivers = r.wiring == Wiring::phase_drivers;
    for (std::int64_t i = 1; i <= r.count; ++i) {
        if (stopping(r)) {
            r.stopped = true;
            return;
        }
        r.published_gauge.store(static_cast<int>(i * 100 / r.count), std::memory_order_relaxed);
        pace(r);
        // The continue question holds the step until it is answered; "no" is a stop.
        while (r.held->load(std::memory_order_relaxed) && !stopping(r)) {
            r.port->serve_status_request(r.selector);
        }
        if (stopping(r)) {
            r.stopped = true;
            return;
        }
        const int phase = phase_drivers ? advanced_phase(r.phase, r.sign, r.full_step) : 0;
        if (r.check_switches && !switch_free_for(r)) {
            r.refused = true;
            return;
        }
        if (!write_step_bytes(r, phase)) {
            r.write_failed = true;
            return;
        }
        r.port->serve_status_request(r.selector);
        r.position += r.sign / r.steps_per_mm;
        r.published_position.store(r.position, std::memory_order_relaxed);
    }
}

void release(Request& r) {
    pace(r);
    r.port->set_emergency_release(r.selector, r.release);
    for (const int byte : {0x00, int{r.release}, 0x00}) {
        bool written = write_byte(r, byte);
        for (int tries = 1; !written && tries < r.attempts; ++tries) {
            written = write_byte(r, byte);
        }
        r.write_failed = r.write_failed || !written;
    }
}

// What every request takes from the machine: the port, its selector and release byte, the spindle
// bits, the stop flag and the pacing stamp.
void prepare(Machine& m, Request& r) {
    r.port = m.port_connection.get();
    r.stop_flag = &m.state.stop_flag;
    r.held = &m.state.motion_held;
    r.selector = port_base(*m.port_connection, m.form.ComboBox1.text());
    r.release = release_byte(m);
    r.spindle = m.state.spindle_bits;
    r.stamp = m.state.last_step_stamp;
    r.last_output = m.state.last_output;
}

}  // namespace

MotionThread::MotionThread() {
    // Signals are handled on the interface thread, where the handlers expect them; the motion
    // thread sees their flags. Its own faults are its own: their handler runs on it (FaultStack).
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] {
        // Before the thread is known to have started: the memory locked for it includes its
        // fault stack.
        const FaultStack fault_stack;
        thread_id_.store(gettid());
        thread_id_.notify_one();
        serve();
    });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::string MotionThread::ask_for_real_time() {
    const pthread_t handle = thread_.native_handle();
    thread_id_.wait(0);
    return "motion thread: " + fifo_scheduling(handle) + ", " + lock_memory() + ", " +
           keep_to_one_core(handle, static_cast<pid_t>(thread_id_.load()));
}

MotionThread::~MotionThread() {
    Request quit;
    quit.kind = Request::Kind::quit;
    handed_over_.store(&quit);
    handed_over_.notify_one();
    thread_.join();
}

void MotionThread::serve() {
    for (;;) {
        handed_over_.wait(nullptr);
        Request* r = handed_over_.exchange(nullptr);
        switch (r->kind) {
            case Request::Kind::quit:
                return;
            case Request::Kind::steps:
                make_steps(*r);
                break;
            case Request::Kind::release:
                release(*r);
                break;
        }
        r->done.store(true, std::memory_order_release);
    }
}

void MotionThread::finish_pending(Machine& m) {
    if (pending_ == nullptr) {
        return;
    }
    Request& r = *pending_;
    while (!r.done.load(std::memory_order_acquire)) {
        m.host.pump();
    }
    take_end_state(m, r);
}

void MotionThread::take_end_state(Machine& m, Request& r) {
    if (r.taken) {
        return;
    }
    r.taken = true;
    pending_ = nullptr;
    MachineState& s = m.state;
    s.last_step_stamp = r.stamp;
    s.last_output = r.last_output;
    if (r.kind == Request::Kind::steps) {
        s.pos(r.axis) = r.position;
        if (r.wiring == Wiring::phase_drivers) {
            s.phase_index[r.axis] = r.phase;
        }
        if (r.published_gauge.load(std::memory_order_relaxed) >= 0) {
            m.form.Gauge1.set_progress(r.published_gauge.load(std::memory_order_relaxed));
        }
    }
    if (r.read_failed) {
        report_read_failure(m);
    }
    if (r.write_failed) {
        report_write_failure(m);
    }
    if (r.stopped) {
        // As the inline loop's own test would: a signal becomes stop_flag, a SIGTSTP is carried
        // out.
        stop_requested(m);
    }
}

namespace {

// Should a pump ever throw, the request on the caller's stack must outlive the motion thread's
// use of it: the run is stopped and waited for on the way out. Meanwhile the interface thread's
// reads of the port are answered from its copies, so that it never holds the access lock the
// motion thread waits on.
class RunOutlives {
  public:
    RunOutlives(Request& r, std::thread::id motion) : r_(r) { r_.port->begin_motion_run(motion); }
    ~RunOutlives() {
        if (!r_.done.load(std::memory_order_acquire)) {
            r_.abandoned.store(true);
            while (!r_.done.load(std::memory_order_acquire)) {
            }
        }
        r_.port->end_motion_run();
    }
    RunOutlives(const RunOutlives&) = delete;
    RunOutlives& operator=(const RunOutlives&) = delete;

  private:
    Request& r_;
};

}  // namespace

void MotionThread::run(Machine& m, Request& r) {
    pending_ = &r;
    const RunOutlives outlives(r, thread_.get_id());
    handed_over_.store(&r);
    handed_over_.notify_one();
    while (!r.done.load(std::memory_order_acquire)) {
        m.host.pump();
        if (r.taken || r.kind != Request::Kind::steps) {
            continue;
        }
        m.state.pos(r.axis) = r.published_position.load(std::memory_order_relaxed);
        const int gauge = r.published_gauge.load(std::memory_order_relaxed);
        if (gauge >= 0) {
            m.form.Gauge1.set_progress(gauge);
        }
    }
    take_end_state(m, r);
}

void MotionThread::end_run_at_exit() {
    if (pending_ == nullptr) {
        return;
    }
    pending_->abandoned.store(true);
    while (!pending_->done.load(std::memory_order_acquire)) {
    }
}

bool MotionThread::run_steps(Machine& m, const StepRun& run_of_steps) {
    finish_pending(m);
    Request r;
    prepare(m, r);
    MachineState& s = m.state;
    r.wiring = run_of_steps.wiring;
    r.axis = run_of_steps.axis;
    r.sign = run_of_steps.sign;
    r.count = run_of_steps.count;
    r.coordinate_direction = run_of_steps.coordinate_direction;
    r.steps_per_mm = run_of_steps.steps_per_mm;
    r.check_switches = m.form.CheckBox18.checked();
    r.full_step = m.form.CheckBox12.checked();
    r.step_mask = s.step_mask[r.axis];
    r.dir_mask = s.dir_mask[r.axis];
    r.pacing = run_of_steps.pacing;
    r.period = step_period_ticks(m, r.axis, run_of_steps.speed, r.pacing);
    if (r.wiring == Wiring::phase_drivers && r.full_step && s.phase_index[r.axis] % 2 == 0) {
        s.phase_index[r.axis] = 1;
    }
    r.phase = s.phase_index[r.axis];
    r.position = s.pos(r.axis);
    r.published_position.store(r.position, std::memory_order_relaxed);
    run(m, r);
    return !r.refused;
}

bool MotionThread::release_motors(Machine& m, int attempts) {
    finish_pending(m);
    Request r;
    r.kind = Request::Kind::release;
    r.attempts = attempts;
    prepare(m, r);
    if (pacing_fault(m, AXIS_X, 0.6).empty()) {
        r.period = step_period_ticks(m, AXIS_X, 0.6);
    }
    run(m, r);
    return !r.write_failed;
}

}  // namespace mirtak
