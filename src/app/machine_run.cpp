/*
 * Carries one run from wiring the controls through start-up and operator input to its end. The
 * constructor gives the app a factory for the port object, whose accesses then pass through one
 * listener to the log and to the caller's hook. started_, closed_ and torn_down_ keep the closing
 * steps from running twice, whether the owner, the destructor or a process exit asks for them.
 * Once a motion thread is installed as the machine's executor, access to the port and its log has
 * to be arranged between two threads.
 */
#include "app/machine_run.h"

#include <mutex>
#include <utility>

#include "app/app_startup.h"
#include "app/wiring.h"
#include "core/handler_guard.h"
#include "core/motion_thread.h"
#include "core/startup.h"
#include "core/step_generator.h"
#include "port/simulated_machine.h"

namespace mirtak {

namespace {

// Counts a running input for as long as it runs, also when it throws.
class Running {
  public:
    // A count rather than a flag, because one input can arrive while another's handler is still
    // running: it goes 0, 1, 2, 1, 0, and input_running() stays true until the outer one returns.
    explicit Running(int& count) : count_(count) { ++count_; }
    ~Running() { --count_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    int& count_;
};

}  // namespace

// log_ is built from port_, not from the parameter already moved from, so port_ must stay declared
// before log_.
MachineRun::MachineRun(Host& host, std::filesystem::path config_dir, RunPort port)
    : host_(host),
      port_(std::move(port)),
      log_(port_.log ? std::make_unique<PortLog>(port_.log, port_.log_writing) : nullptr),
      app_(forms_, host, std::move(config_dir), [this] { return make_port(); }) {
    wire_controls(app_, [this] { match_machine(); });
}

MachineRun::~MachineRun() {
    tear_down();
}

void MachineRun::start() {
    FormCreate(app_);
    started_ = true;
    match_machine();
}

void MachineRun::input(const std::function<void()>& handler) {
    const Running running(inputs_running_);
    guarded(host_, handler);
}

void MachineRun::stop_running() {
    // Both flags are set before the question is answered, so a handler that resumes from it
    // already finds the run ending.
    app_.machine.state.closing = true;
    app_.machine.state.stop_flag = true;
    // A question that waits for its answer would hold the handler open.
    if (forms_.F_stop.visible) {
        forms_.F_stop.Button2.operator_click();
    }
}

void MachineRun::close() {
    if (!started_ || closed_) {
        return;
    }
    // Set before FormClose runs, so a nested call or a failure caught by the guard does not lead
    // to a second close.
    closed_ = true;
    guarded(host_, [this] { FormClose(app_.machine); });
}

void MachineRun::tear_down() {
    if (torn_down_) {
        return;
    }
    close();
    torn_down_ = true;
    FormDestroy(app_.machine);
    // The machine holds a plain pointer to its executor, so it is turned away from the motion
    // thread before that thread is destroyed.
    app_.machine.executor = &inline_executor();
    motion_thread_.reset();
    flush_port_log();
}

bool MachineRun::end_at_exit() {
    Machine& m = app_.machine;
    m.state.closing = true;
    m.state.stop_flag = true;
    // The motion has to be over before the release bytes are written, or two threads would use the
    // port at once.
    if (motion_thread_) {
        motion_thread_->end_run_at_exit();
    }
    // Stays true when there is nothing to release: no start-up, already closed, or no port.
    bool released = true;
    if (started_ && !closed_ && m.port_connection) {
        closed_ = true;
        released = write_release_bytes(m, kCloseReleaseAttempts);
    }
    // Its writer writes every line before it goes.
    log_.reset();
    return released;
}

void MachineRun::flush_port_log() {
    if (!log_) {
        return;
    }
    // During a motion run the motion thread adds the lines, and hands them on with its next one
    // when asked: the access lock stays its own.
    TLptPortConnection* port = app_.machine.port_connection.get();
    if (port != nullptr && port->in_motion_run()) {
        log_->ask_for_flush();
        return;
    }
    std::unique_lock<std::mutex> lock;
    if (port != nullptr) {
        lock = std::unique_lock<std::mutex>(port->access_mutex());
    }
    log_->flush();
}

void MachineRun::make_steps_on_a_motion_thread() {
    Machine& m = app_.machine;
    if (!m.port_connection || motion_thread_) {
        return;
    }
    motion_thread_ = std::make_unique<MotionThread>();
    // The port is prepared for two threads before the executor changes, so no step reaches it from
    // the new thread too early.
    m.port_connection->share_between_threads();
    m.executor = motion_thread_.get();
}

std::string MachineRun::ask_for_real_time() {
    return motion_thread_ ? motion_thread_->ask_for_real_time() : std::string();
}

SimulatedMachine* MachineRun::simulated_machine() {
    return app_.machine.port_connection ? app_.machine.port_connection->simulated_machine()
                                        : nullptr;
}

std::unique_ptr<TLptPortConnection> MachineRun::make_port() {
    // Taken before the port object exists, since its construction already makes accesses. An
    // access at host time 5400 after a start at 5000 is logged as 400.
    log_start_ = host_.now();
    std::function<void(const PortAccess&)> listener;
    if (log_ || port_.on_access) {
        listener = [this](const PortAccess& a) {
            // Tested at each access, as end_at_exit() drops the log while the port object lives
            // on.
            if (log_) {
                log_->add(host_.now() - log_start_, a);
            }
            if (port_.on_access) {
                port_.on_access(app_.machine, a);
            }
        };
    }
    auto port = std::make_unique<TLptPortConnection>(std::move(port_.channel), std::move(listener));
    if (SimulatedMachine* sim = port->simulated_machine()) {
        sim->set_clock([this] { return host_.now(); });
    }
    return port;
}

void MachineRun::match_machine() {
    match_simulated_machine(app_.machine, port_.switches, port_.motors);
}

}  // namespace mirtak
