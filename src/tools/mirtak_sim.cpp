// mirtak-sim: the operator's actions on a headless main window, driving the code the window drives.

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/estimate.h"
#include "app/job_file_choice.h"
#include "app/machine_run.h"
#include "app/sim_motors.h"
#include "app/status_texts.h"
#include "app/wiring.h"
#include "common/number_text.h"
#include "core/config_folder.h"
#include "core/headless_host.h"
#include "core/termination_signals.h"
#include "port/channel_factory.h"
#include "port/simulated_machine.h"
#include "tools/console_clock.h"
#include "tools/mirtak_sim_controls.h"
#include "tools/mirtak_sim_estimate.h"
#include "tools/mirtak_sim_host.h"
#include "tools/mirtak_sim_machine_path.h"
#include "tools/mirtak_sim_motion.h"
#include "tools/mirtak_sim_options.h"
#include "tools/mirtak_sim_output_option.h"
#include "tools/mirtak_sim_report.h"
#include "tools/mirtak_sim_summary.h"

namespace mirtak {
namespace {

constexpr int EXIT_BAD_COMMAND_LINE = 2;

int bad_command_line(const std::string& error) {
    std::cerr << "mirtak-sim: " << error << "\n" << SIM_USAGE;
    return EXIT_BAD_COMMAND_LINE;
}

// Every name the actions and settings use must exist and take what is given, before anything runs;
// the port list can hold `reachable_ports` ports at most.
std::string check_names(const SimOptions& o, int reachable_ports = kMostPorts) {
    Forms probe;
    for (const auto& [name, value] : o.sets) {
        if (std::string e = check_set(probe.Form1, name, value, reachable_ports); !e.empty()) {
            return e;
        }
    }
    for (const SimAction& a : o.actions) {
        if (a.kind == SimAction::Kind::Click) {
            if (std::string e = check_click(probe.Form1, a.control); !e.empty()) {
                return e;
            }
        }
    }
    return {};
}

int reachable_port_count(const PortChannel& channel) {
    return static_cast<int>(channel.ports().size());
}

// The job a click on `name` starts, for --estimate; empty for any other control.
std::optional<EstimatedJob> job_of_button(const std::string& name) {
    if (name == "B_risov") {
        return EstimatedJob::draw;
    }
    if (name == "B_drill") {
        return EstimatedJob::drill;
    }
    return std::nullopt;
}

// A click on a job button under --estimate: the job counted on a machine of its own and reported;
// the operator's machine does not move.
void estimate_click(MachineRun& run, EstimatedJob job, std::optional<JobEstimate>& last) {
    Machine& m = run.machine();
    last = estimate_job(run.app(), job, default_counting_costs(m.host.frequency()));
    std::cout << estimate_report(*last) << std::flush;
}

// The answers of the actions, queued for the questions in the order given: the import's too,
// which comes before the other actions.
void queue_answers(HeadlessHost& host, const SimOptions& o) {
    for (const SimAction& a : o.actions) {
        if (a.kind == SimAction::Kind::Answer) {
            host.queue_answer(a.yes);
        }
    }
}

// Schedules the actions but the answers: an action right after `wait MS` is due MS after the one
// before and may arrive inside a running handler; the others follow at the top level.
// `after_action` looks at what each action left. With --estimate the job buttons' clicks are
// estimated instead (the last estimate in `last`).
void schedule_actions(MachineRun& run, HeadlessHost& host, const SimOptions& o,
                      const std::function<void()>& after_action, std::optional<JobEstimate>& last) {
    const std::int64_t start = host.now();
    std::int64_t due = start;
    bool after_wait = false;
    for (const SimAction& a : o.actions) {
        switch (a.kind) {
            case SimAction::Kind::Answer:
                continue;
            case SimAction::Kind::Wait:
                due += a.ms * 1'000'000;
                after_wait = true;
                continue;
            case SimAction::Kind::Click: {
                const std::string name = a.control;
                const std::optional<EstimatedJob> job =
                    o.estimate ? job_of_button(name) : std::nullopt;
                if (job) {
                    host.schedule(
                        [&run, job, &last] {
                            run.input([&run, job, &last] { estimate_click(run, *job, last); });
                        },
                        due, after_wait);
                    break;
                }
                host.schedule(
                    [&run, name, &after_action] {
                        run.input([&run, &name] {
                            if (apply_click(run.machine().form, name) == InputResult::Refused) {
                                std::cout << "refused: " << name << std::endl;
                            }
                        });
                        after_action();
                    },
                    due, after_wait);
                break;
            }
            case SimAction::Kind::Key: {
                const char key = a.key;
                host.schedule(
                    [&run, key, &after_action] {
                        // Esc stops what runs, as the window's does; with nothing running there
                        // is nothing to stop, and a stop left set would swallow the next move.
                        if (key == kEscKey) {
                            if (run.input_running()) {
                                run.input([&run] { stop_key(run.app()); });
                            }
                        } else {
                            run.input([&run, key] { key_press(run.app(), key); });
                        }
                        after_action();
                    },
                    due, after_wait);
                break;
            }
        }
        after_wait = false;
    }
    if (after_wait) {
        host.schedule([] {}, due, false);
    }
}

// A run that a signal ended exits as the shells report a process ended by that signal.
int ending_code() {
    const int signal = termination_signal();
    if (signal == 0) {
        return 0;
    }
    std::cerr << "mirtak-sim: ended by signal " << signal << "\n";
    return 128 + signal;
}

// What the simulated motors have done since a moment: steps per axis and faults of all three.
struct MotorCounts {
    std::array<std::int64_t, 3> steps{};
    std::int64_t faults = 0;
};

MotorCounts motor_counts(const SimulatedMachine& sim) {
    MotorCounts c;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        c.steps[static_cast<std::size_t>(axis - 1)] = sim.axis(axis).steps;
        c.faults += sim.axis(axis).faults;
    }
    return c;
}

// The motor counts are those of the operator's session: the port detection at start-up writes
// test bytes that the simulated drivers latch, and those are no motion of the machine.
std::string steps_line(MachineRun& run, const MotorCounts& at_start) {
    SimulatedMachine* sim = run.simulated_machine();
    if (sim == nullptr) {
        return "steps unknown (no simulated machine)";
    }
    const MotorCounts now = motor_counts(*sim);
    return "steps X=" + std::to_string(now.steps[0] - at_start.steps[0]) +
           " Y=" + std::to_string(now.steps[1] - at_start.steps[1]) +
           " Z=" + std::to_string(now.steps[2] - at_start.steps[2]) +
           " faults=" + std::to_string(now.faults - at_start.faults);
}

// The steps the modelled motors lost in the operator's session; nothing without a model.
std::string lost_line(MachineRun& run) {
    SimulatedMachine* sim = run.simulated_machine();
    if (sim == nullptr || !sim->motor_modelled()) {
        return {};
    }
    return "lost " + lost_steps_text(*sim) + "\n";
}

std::string elapsed_line(std::int64_t elapsed_ns) {
    return "elapsed=" + format_point_fixed(static_cast<double>(elapsed_ns) / 1e6, 3) + " ms";
}

// Only the simulated machine measures what the motors did: --report and --machine-path are refused
// on a real port, whose motors nobody watches, and so is --sim-motor, whose motors are real.
std::string measuring_fault(const SimOptions& o, PortChannel& channel) {
    if (simulated_machine_of(channel) != nullptr) {
        return {};
    }
    if (any_motor_modelled(o.motors)) {
        return "--sim-motor models the simulated machine's motors only, and " + channel.name() +
               " is a real port (use --port sim)";
    }
    const char* option = o.report ? "--report" : o.machine_path ? "--machine-path" : nullptr;
    if (option == nullptr) {
        return {};
    }
    return std::string(option) + " measures the simulated machine only, and " + channel.name() +
           " is a real port (use --port sim)";
}

// What tells how the session ended: a STOP, a signal, a suspension or a limit switch seen while
// it ran.
struct EndWatch {
    bool stop_seen = false;
    // A signal stops a handler without a port access between the stop and the handler's end,
    // so it is seen as a signal that came while a handler ran.
    bool signal_seen = false;
    // A SIGTSTP that stopped a motion, and the first limit switch that ended a job: each is kept
    // in the machine until the next job starts, and so seen after the action that met it.
    bool suspension_seen = false;
    std::optional<MachineState::StopCause> switch_stop;

    // Asked after every access and every pump: the caption is compared as a view, inline.
    void look(const Machine& m) {
        stop_seen = stop_seen || m.state.stop_flag ||
                    std::string_view(m.forms.F_stop.L_stop.caption()) == "no";
        signal_seen = signal_seen || (termination_requested() && m.state.handler_depth > 0);
        using Kind = MachineState::StopCause::Kind;
        suspension_seen = suspension_seen || m.state.stop_cause.kind == Kind::suspension;
        if (!switch_stop && m.state.stop_cause.kind == Kind::limit_switch) {
            switch_stop = m.state.stop_cause;
        }
    }

    RunOutcome outcome(const ConsoleHost& host, const Machine& m) const {
        return host.error_shown()        ? RunOutcome::Error
               : m.state.port_failed     ? RunOutcome::PortFailure
               : m.state.settings_unread ? RunOutcome::SettingsUnread
               : signal_seen             ? RunOutcome::Signalled
               : switch_stop             ? RunOutcome::LimitSwitch
               : suspension_seen         ? RunOutcome::Suspended
               : stop_seen               ? RunOutcome::Stopped
                                         : RunOutcome::Finished;
    }
};

// The settings given with --set, as the operator would enter them; false when one cannot be.
bool apply_sets(MainForm& form, const SimOptions& o) {
    for (const auto& [name, value] : o.sets) {
        std::string error;
        const InputResult r = apply_set(form, name, value, error);
        if (r == InputResult::Bad) {
            std::cerr << "mirtak-sim: " << error << "\n";
            return false;
        }
        if (r == InputResult::Refused) {
            std::cout << "refused: " << name << std::endl;
        }
    }
    return true;
}

// The console's output files, each on while its option is given.
struct ConsoleOutputs {
    OutputOption port_log{"the port log"};
    OutputOption trace{"the picture"};
    OutputOption preview{"the preview"};
    OutputOption report{"the report"};
    OutputOption machine_path{"the machine path"};
};

// The files written once the session has closed: the work table and preview pictures, and the
// report and the machine path of what the simulated machine did (`motion`, kept while either is
// on). A file that could not be written makes a `code` of 0 into 1.
void write_end_files(ConsoleOutputs& out, MachineRun& run, std::optional<MachineMotion>& motion,
                     const ReportSession& session, int& code) {
    if (out.trace.finish_picture(run.app().table.table_bitmap().picture(), code)) {
        std::cout << picture_line(std::filesystem::absolute(out.trace.file().target())) << "\n";
    }
    out.preview.finish_picture(run.app().preview.picture(), code);
    if (!motion) {
        return;
    }
    const MachineState& s = run.machine().state;
    out.report.finish_text([&] { return report_json(session, motion->measured()); }, code);
    out.machine_path.finish_text(
        [&] {
            return machine_path_svg(motion->finished_path(), motion->measured(), s.table_x,
                                    s.table_y);
        },
        code);
}

int run(const SimOptions& o) {
    ConsoleOutputs out;
    std::string error;
    if (!out.port_log.create(o.port_log, error) || !out.trace.create(o.trace, error) ||
        !out.preview.create(o.preview, error)) {
        return bad_command_line(error);
    }
    // The channel is opened before the host, as its kind decides the clock; start-up takes it.
    RunPort port{make_channel(o.port, o.direct_base)};
    if (std::string e = measuring_fault(o, *port.channel); !e.empty()) {
        return bad_command_line(e);
    }
    if (!out.report.create(o.report, error) || !out.machine_path.create(o.machine_path, error)) {
        return bad_command_line(error);
    }
    // A port that the channel cannot reach is refused before start-up probes the ports; a channel
    // that did not open is left to start-up, which says why.
    if (port.channel->is_open()) {
        if (std::string e = check_names(o, reachable_port_count(*port.channel)); !e.empty()) {
            return bad_command_line(e);
        }
    }
    const ConsoleClock clock = console_clock(*port.channel, o.real_time);
    std::cout << clock.line << std::endl;
    HeadlessHostOptions host_options;
    host_options.real_time = clock.real_time;
    ConsoleHost host(host_options);
    host.set_echo(&std::cout);
    const std::int64_t started = host.now();

    EndWatch end;
    // The log holds every access from the port object's construction on (on the virtual clock the
    // console's start); each access costs its time on the virtual clock.
    if (out.port_log.on()) {
        port.log = [&out](std::string_view lines) { out.port_log.file().write(lines); };
    }
    // The motion the simulated machine makes, decoded after each access, once start-up is done.
    std::optional<MachineMotion> motion;
    port.on_access = [&host, &end, &motion](const Machine& m, const PortAccess&) {
        host.charge_port_access();
        end.look(m);
        if (motion) {
            motion->after_access(m.state, host.now());
        }
    };
    port.switches = o.switches.value_or(default_switches());
    port.motors = o.motors;
    const std::filesystem::path settings = config_folder(o.dir);
    std::cout << config_folder_line(settings) << std::endl;
    // Once the machine has started, every way out of the session closes the main window as the
    // operator would (FormClose: motors released, spindle off), whatever ended it.
    MachineRun run(host, settings, std::move(port));
    run.start();
    // A job that leaves the table is asked about before it starts, as the window asks.
    run.app().job_checks = JobChecks::table_question;
    host.after_pump = [&end, &run] { end.look(run.machine()); };

    // Ends the session: the window closed, the port object gone, the files in place. A file that
    // could not be written makes the exit code 1.
    const auto finish = [&run, &out](int code) {
        run.tear_down();
        out.port_log.finish(code);
        return code;
    };

    std::cout << "port: " << run.machine().port_connection->channel().name() << std::endl;
    if (host.terminated()) {
        return finish(1);
    }

    const SimulatedMachine* sim = run.simulated_machine();
    const MotorCounts at_start = sim != nullptr ? motor_counts(*sim) : MotorCounts{};
    if (sim != nullptr && (out.report.on() || out.machine_path.on())) {
        motion.emplace(*sim, run.machine().state, host.now());
    }
    if (!apply_sets(run.machine().form, o)) {
        return finish(EXIT_BAD_COMMAND_LINE);
    }
    queue_answers(host, o);
    if (o.import) {
        run.input([&run] { import_file_settings(run.app()); });
    }

    const std::function<void()> after_action = [&end, &run] { end.look(run.machine()); };
    std::optional<JobEstimate> estimate;
    schedule_actions(run, host, o, after_action, estimate);
    host.run_scheduled();
    // One more refresh period, so that the display and the trace show where the machine ended.
    host.idle(static_cast<std::int64_t>(run.machine().form.Timer4.interval()) * 1'000'000);

    run.close();
    const std::string status = status_bar_line(run.machine());
    const std::string steps = steps_line(run, at_start);
    const std::string lost = lost_line(run);
    const std::int64_t elapsed_ns = host.now() - started;
    const RunOutcome outcome = end.outcome(host, run.machine());
    const bool failed = outcome == RunOutcome::Error || outcome == RunOutcome::PortFailure ||
                        outcome == RunOutcome::LimitSwitch || outcome == RunOutcome::SettingsUnread;
    int code = finish(failed ? 1 : 0);

    std::cout << outcome_line(outcome, end.switch_stop.value_or(MachineState::StopCause{})) << "\n";
    const ReportSession session{clock.real_time ? "real" : "virtual",
                                static_cast<double>(elapsed_ns) / 1e9,
                                run.machine().state.port_failed};
    write_end_files(out, run, motion, session, code);
    std::cout << status << "\n" << steps << "\n" << lost << elapsed_line(elapsed_ns) << std::endl;
    if (o.estimate) {
        std::cout << estimate_pairs(estimate.value_or(JobEstimate{})) << std::endl;
    }
    // A run that a signal ended exits as the shells report it, whatever else went wrong.
    return termination_signal() != 0 ? ending_code() : code;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    mirtak::install_termination_handlers();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const mirtak::ParsedOptions parsed = mirtak::parse_sim_options(args);
    if (!parsed.error.empty()) {
        return mirtak::bad_command_line(parsed.error);
    }
    if (parsed.options.help) {
        std::cout << mirtak::SIM_USAGE;
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "mirtak-sim " << MIRTAK_VERSION << "\n";
        return 0;
    }
    if (std::string e = mirtak::check_names(parsed.options); !e.empty()) {
        return mirtak::bad_command_line(e);
    }
    if (std::string e = mirtak::folder_option_fault("--dir", parsed.options.dir); !e.empty()) {
        return mirtak::bad_command_line(e);
    }
    try {
        return mirtak::run(parsed.options);
    } catch (const std::exception& e) {
        // The session has closed the machine on the way out.
        std::cerr << "mirtak-sim: " << e.what() << "\n";
        return 1;
    }
}
