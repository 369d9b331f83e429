#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/simulated_wiring.h"
#include "core/host.h"
#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"
#include "port/port_log.h"

namespace mirtak {

class MotionThread;
class SimulatedMachine;

// The port a run works on, and who hears its accesses from the port object's construction on, the
// port detection included.
struct RunPort {
    // The channel is opened by the program (make_channel): the console opens it before its host,
    // as the channel's kind decides the console's clock.
    explicit RunPort(std::unique_ptr<PortChannel> opened) : channel(std::move(opened)) {}

    std::unique_ptr<PortChannel> channel;
    // The port log's text, many lines at a time (each access a line, its time counted from the
    // port object's construction); empty: no log.
    PortLog::Sink log;
    // Whether the log's sink is called on the thread making the accesses or on one of its own.
    PortLog::Writing log_writing = PortLog::Writing::in_place;
    // Each access after its log line (the console's virtual clock charges the access here).
    std::function<void(const Machine&, const PortAccess&)> on_access;
    // Where the simulated machine's limit switches are, and what its motors can follow.
    SimSwitches switches = default_switches();
    SimMotors motors{};
};

// One run of the program on the machine, from start-up to close, as the window and the console
// both run it: the windows' model, the controls wired, the port object with its log and, on the
// simulated machine, the host's clock. The simulated machine is wired and geared as the settings
// say at start-up and again whenever a setting it follows changes, as the real one would be by
// its owner after a change on the settings tab.
class MachineRun {
  public:
    MachineRun(Host& host, std::filesystem::path config_dir, RunPort port);
    // Closes the run if nobody did, then tears it down.
    ~MachineRun();
    MachineRun(const MachineRun&) = delete;
    MachineRun& operator=(const MachineRun&) = delete;

    // The main window's creation (FormCreate): the port opens, the settings load.
    void start();

    // One input of the operator behind the guard that keeps whatever it raises out of the event
    // loop (every handler has its own guard; this one catches the rest), counted while it runs.
    void input(const std::function<void()>& handler);
    bool input_running() const { return inputs_running_ > 0; }

    // The program is to end: a running motion stops; a continue question that waits for its
    // answer gets "НЕТ".
    void stop_running();

    // The main window closes (FormClose: motors released, spindle off); once only, and only after
    // a start-up that came through.
    void close();
    bool closed() const { return closed_; }
    // Closes if nobody did, and lets the port go (FormDestroy), so its last accesses are logged.
    void tear_down();
    // The process is ending from inside the run: a library called exit() under the event loop
    // (the window system's does so when its display connection breaks), perhaps with a handler's
    // motion under way, whose stack is still there. Nothing may be pumped any more: the motion
    // stops at its next step and is waited for, the motors are released (the bytes of FormClose,
    // without its pacing wait) and the port log's lines are all handed to its sink. On the
    // interface thread; the run is closed, not torn down. False when the release did not get out.
    bool end_at_exit();
    // Hands the port log's buffered lines on now; during a motion run, with the motion thread's
    // next line (tear_down does it at the end).
    void flush_port_log();

    // From now on the steps are made on a motion thread (the window, on the steady clock); after
    // start-up, which makes its own few accesses inline.
    void make_steps_on_a_motion_thread();
    // The motion thread asks for real-time scheduling; the line that says what it got (empty
    // when the steps are made inline).
    std::string ask_for_real_time();

    Forms& forms() { return forms_; }
    App& app() { return app_; }
    Machine& machine() { return app_.machine; }
    // nullptr when the port is a real one.
    SimulatedMachine* simulated_machine();

  private:
    std::unique_ptr<TLptPortConnection> make_port();
    void match_machine();

    Host& host_;
    RunPort port_;
    std::unique_ptr<PortLog> log_;
    std::unique_ptr<MotionThread> motion_thread_;
    Forms forms_;
    App app_;
    std::int64_t log_start_ = 0;
    int inputs_running_ = 0;
    bool started_ = false;
    bool closed_ = false;
    bool torn_down_ = false;
};

}  // namespace mirtak
