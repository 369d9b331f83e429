// mirtak-sim: the operator's actions on a headless main window, driving the code the window drives.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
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

#include "app/app.h"
#include "app/app_startup.h"
#include "app/simulated_wiring.h"
#include "app/status_texts.h"
#include "app/wiring.h"
#include "core/config_folder.h"
#include "core/headless_host.h"
#include "core/startup.h"
#include "core/termination_signals.h"
#include "port/channel_factory.h"
#include "port/port_log.h"
#include "port/simulated_machine.h"
#include "tools/console_clock.h"
#include "tools/mirtak_sim_controls.h"
#include "tools/mirtak_sim_host.h"
#include "tools/mirtak_sim_options.h"
#include "tools/mirtak_sim_output.h"
#include "tools/mirtak_sim_summary.h"

namespace mirtak {
namespace {

constexpr int EXIT_BAD_COMMAND_LINE = 2;

int bad_command_line(const std::string& error) {
    std::cerr << "mirtak-sim: " << error << "\n" << SIM_USAGE;
    return EXIT_BAD_COMMAND_LINE;
}

// Every name the actions and settings use must exist and take what is given, before anything runs.
std::string check_names(const SimOptions& o) {
    Forms probe;
    for (const auto& [name, value] : o.sets) {
        if (std::string e = check_set(probe.Form1, name, value); !e.empty()) {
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

// Queues the answers and schedules the other actions: an action right after `wait MS` is due MS
// after the one before and may arrive inside a running handler; the others follow at the top level.
// After each action the simulated machine is wired and geared as the settings now say, as after
// each --set, so a click on a settings box or on "Применить/сохранить" is followed by the machine,
// and `after_action` looks at what the action left.
void schedule_actions(App& app, HeadlessHost& host, const SimOptions& o,
                      const SimSwitches& switches, const std::function<void()>& after_action) {
    const std::int64_t start = host.now();
    std::int64_t due = start;
    bool after_wait = false;
    for (const SimAction& a : o.actions) {
        switch (a.kind) {
            case SimAction::Kind::Answer:
                host.queue_answer(a.yes);
                continue;
            case SimAction::Kind::Wait:
                due += a.ms * 1'000'000;
                after_wait = true;
                continue;
            case SimAction::Kind::Click: {
                const std::string name = a.control;
                host.schedule(
                    [&app, name, &switches, &after_action] {
                        if (apply_click(app.machine.form, name) == InputResult::Refused) {
                            std::cout << "refused: " << name << std::endl;
                        }
                        after_action();
                        match_simulated_machine(app.machine, switches);
                    },
                    due, after_wait);
                break;
            }
            case SimAction::Kind::Key: {
                const char key = a.key;
                host.schedule(
                    [&app, key, &switches, &after_action] {
                        key_press(app, key);
                        after_action();
                        match_simulated_machine(app.machine, switches);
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

SimulatedMachine* simulated_machine(App& app) {
    return app.machine.port_connection ? app.machine.port_connection->simulated_machine() : nullptr;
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
std::string steps_line(App& app, const MotorCounts& at_start) {
    SimulatedMachine* sim = simulated_machine(app);
    if (sim == nullptr) {
        return "steps unknown (no simulated machine)";
    }
    const MotorCounts now = motor_counts(*sim);
    return "steps X=" + std::to_string(now.steps[0] - at_start.steps[0]) +
           " Y=" + std::to_string(now.steps[1] - at_start.steps[1]) +
           " Z=" + std::to_string(now.steps[2] - at_start.steps[2]) +
           " faults=" + std::to_string(now.faults - at_start.faults);
}

std::string elapsed_line(std::int64_t elapsed_ns) {
    char line[64];
    std::snprintf(line, sizeof line, "elapsed=%.3f ms", static_cast<double>(elapsed_ns) / 1e6);
    return line;
}

// Once the machine has started, every way out of the session closes the main window as the
// operator would (FormClose: motors released, spindle off), whatever ended it.
class MachineSession {
  public:
    explicit MachineSession(App& app) : app_(app) {}
    ~MachineSession() { close(); }
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;

    void close() {
        if (!closed_) {
            closed_ = true;
            FormClose(app_.machine);
        }
    }

  private:
    App& app_;
    bool closed_ = false;
};

// A picture written as PNG through its output file; false with `error` set when there was no
// picture, no encoder, or the file could not be written.
bool write_picture(const QImage& picture, OutputFile& file, std::string& error) {
    if (picture.isNull()) {
        error = file.target().string() + ": no picture was drawn";
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        error = file.target().string() + ": no PNG encoder";
        return false;
    }
    file.write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    return file.commit(error);
}

int run(const SimOptions& o) {
    std::optional<OutputFile> port_log;
    std::optional<OutputFile> trace;
    std::optional<OutputFile> preview;
    std::string error;
    if (o.port_log && !port_log.emplace().create(*o.port_log, error)) {
        return bad_command_line("cannot write the port log " + error);
    }
    if (o.trace && !trace.emplace().create(*o.trace, error)) {
        return bad_command_line("cannot write the picture " + error);
    }
    if (o.preview && !preview.emplace().create(*o.preview, error)) {
        return bad_command_line("cannot write the preview " + error);
    }
    // The channel is opened before the host, as its kind decides the clock; start-up takes it.
    std::unique_ptr<PortChannel> channel = make_channel(o.port);
    const ConsoleClock clock = console_clock(*channel, o.real_time);
    std::cout << clock.line << std::endl;
    HeadlessHostOptions host_options;
    host_options.real_time = clock.real_time;
    ConsoleHost host(host_options);
    host.set_echo(&std::cout);
    const std::int64_t started = host.now();

    Forms forms;
    bool stop_seen = false;
    // A signal stops a handler without a port access between the stop and the handler's end,
    // so it is seen as a signal that came while a handler ran.
    bool signal_seen = false;
    const auto look_for_stop = [&stop_seen, &signal_seen, &forms](const MachineState& s) {
        stop_seen = stop_seen || s.stop_flag || forms.F_stop.L_stop.caption() == "no";
        signal_seen = signal_seen || (termination_requested() && s.handler_depth > 0);
    };
    const MachineState* state = nullptr;
    // The log counts time from the console's start, whatever the clock's own origin, and holds
    // every access from the port object's construction on.
    auto make_port = [&host, &port_log, &state, &look_for_stop, started, &channel] {
        auto port = std::make_unique<TLptPortConnection>(
            std::move(channel),
            [&host, &port_log, &state, &look_for_stop, started](const PortAccess& a) {
                if (port_log) {
                    port_log->write(port_log_line(host.now() - started, a));
                }
                host.charge_port_access();
                if (state != nullptr) {
                    look_for_stop(*state);
                }
            });
        if (SimulatedMachine* sim = port->simulated_machine()) {
            sim->set_clock([&host] { return host.now(); });
        }
        return port;
    };
    const std::filesystem::path settings = config_folder(o.dir);
    std::cout << config_folder_line(settings) << std::endl;
    App app(forms, host, settings, make_port);
    state = &app.machine.state;
    wire_controls(app);
    FormCreate(app);
    MachineSession session(app);
    host.after_pump = [&look_for_stop, &app] { look_for_stop(app.machine.state); };

    // Ends the session: the window closed, the port object gone, the files in place. A file that
    // could not be written makes the exit code 1.
    const auto finish = [&](int code) {
        session.close();
        FormDestroy(app.machine);
        std::string file_error;
        if (port_log && !port_log->commit(file_error)) {
            std::cerr << "mirtak-sim: cannot write the port log " << file_error << "\n";
            code = code == 0 ? 1 : code;
        }
        return code;
    };

    std::cout << "port: " << app.machine.port_connection->channel().name() << std::endl;
    if (host.terminated()) {
        return finish(1);
    }

    const SimulatedMachine* sim = simulated_machine(app);
    const MotorCounts at_start = sim != nullptr ? motor_counts(*sim) : MotorCounts{};
    const SimSwitches switches = o.switches.value_or(default_switches());
    match_simulated_machine(app.machine, switches);
    for (const auto& [name, value] : o.sets) {
        const InputResult r = apply_set(app.machine.form, name, value, error);
        if (r == InputResult::Bad) {
            std::cerr << "mirtak-sim: " << error << "\n";
            return finish(EXIT_BAD_COMMAND_LINE);
        }
        if (r == InputResult::Refused) {
            std::cout << "refused: " << name << std::endl;
        }
        match_simulated_machine(app.machine, switches);
    }

    const std::function<void()> after_action = [&look_for_stop, &app] {
        look_for_stop(app.machine.state);
    };
    schedule_actions(app, host, o, switches, after_action);
    host.run_scheduled();
    // One more refresh period, so that the display and the trace show where the machine ended.
    host.idle(static_cast<std::int64_t>(app.machine.form.Timer4.interval()) * 1'000'000);

    session.close();
    const std::string status = status_bar_line(app.machine);
    const std::string steps = steps_line(app, at_start);
    const std::string elapsed = elapsed_line(host.now() - started);
    const RunOutcome outcome = host.error_shown() ? RunOutcome::Error
                               : signal_seen      ? RunOutcome::Signalled
                               : stop_seen        ? RunOutcome::Stopped
                                                  : RunOutcome::Finished;
    int code = finish(outcome == RunOutcome::Error ? 1 : 0);

    std::cout << outcome_line(outcome) << "\n";
    if (trace) {
        std::string trace_error;
        if (write_picture(app.table.table_bitmap().picture(), *trace, trace_error)) {
            std::cout << picture_line(std::filesystem::absolute(*o.trace)) << "\n";
        } else {
            std::cerr << "mirtak-sim: cannot write the picture " << trace_error << "\n";
            code = code == 0 ? 1 : code;
        }
    }
    if (preview) {
        std::string preview_error;
        if (!write_picture(app.preview.picture(), *preview, preview_error)) {
            std::cerr << "mirtak-sim: cannot write the preview " << preview_error << "\n";
            code = code == 0 ? 1 : code;
        }
    }
    std::cout << status << "\n" << steps << "\n" << elapsed << std::endl;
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
    try {
        return mirtak::run(parsed.options);
    } catch (const std::exception& e) {
        // The session has closed the machine on the way out.
        std::cerr << "mirtak-sim: " << e.what() << "\n";
        return 1;
    }
}
