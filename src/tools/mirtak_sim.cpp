// mirtak-sim: the operator's actions on a headless main window, driving the code the window drives.

#include <array>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/app_startup.h"
#include "app/status_texts.h"
#include "app/wiring.h"
#include "core/headless_host.h"
#include "core/startup.h"
#include "port/channel_factory.h"
#include "port/simulated_machine.h"
#include "tools/console_clock.h"
#include "tools/mirtak_sim_controls.h"
#include "tools/mirtak_sim_options.h"
#include "tools/mirtak_sim_setup.h"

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

std::filesystem::path executable_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

void write_log_line(std::ostream& log, std::int64_t ns, const PortAccess& a) {
    char line[64];
    std::snprintf(line, sizeof line, "%lld %c %02X %02X\n", static_cast<long long>(ns),
                  a.write ? 'W' : 'R', a.address, a.value);
    log << line;
}

// Queues the answers and schedules the other actions: an action right after `wait MS` is due MS
// after the one before and may arrive inside a running handler; the others follow at the top level.
// After each action the simulated machine is wired and geared as the settings now say, as after
// each --set, so a click on a settings box or on "Применить/сохранить" is followed by the machine.
void schedule_actions(App& app, HeadlessHost& host, const SimOptions& o,
                      const SimSwitches& switches) {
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
                    [&app, name, &switches] {
                        if (apply_click(app.machine.form, name) == InputResult::Refused) {
                            std::cout << "refused: " << name << std::endl;
                        }
                        match_simulated_machine(app.machine, switches);
                    },
                    due, after_wait);
                break;
            }
            case SimAction::Kind::Key: {
                const char key = a.key;
                host.schedule(
                    [&app, key, &switches] {
                        key_press(app, key);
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
void print_end_lines(App& app, const MotorCounts& at_start, std::int64_t elapsed_ns) {
    std::cout << status_bar_line(app.machine) << "\n";
    if (SimulatedMachine* sim = simulated_machine(app)) {
        const MotorCounts now = motor_counts(*sim);
        std::cout << "steps X=" << now.steps[0] - at_start.steps[0]
                  << " Y=" << now.steps[1] - at_start.steps[1]
                  << " Z=" << now.steps[2] - at_start.steps[2]
                  << " faults=" << now.faults - at_start.faults << "\n";
    } else {
        std::cout << "steps unknown (no simulated machine)\n";
    }
    char line[64];
    std::snprintf(line, sizeof line, "elapsed=%.3f ms\n", static_cast<double>(elapsed_ns) / 1e6);
    std::cout << line << std::flush;
}

int run(const SimOptions& o) {
    std::ofstream port_log;
    if (o.port_log) {
        port_log.open(*o.port_log);
        if (!port_log) {
            return bad_command_line("cannot write the port log " + *o.port_log);
        }
    }
    // The channel is opened before the host, as its kind decides the clock; start-up takes it.
    std::unique_ptr<PortChannel> channel = make_channel(o.port);
    const ConsoleClock clock = console_clock(*channel, o.real_time);
    std::cout << clock.line << std::endl;
    HeadlessHostOptions host_options;
    host_options.real_time = clock.real_time;
    HeadlessHost host(host_options);
    host.set_echo(&std::cout);
    const std::int64_t started = host.now();

    // The log counts time from the console's start, whatever the clock's own origin.
    auto make_port = [&host, &port_log, started, logging = o.port_log.has_value(), &channel] {
        auto port = std::make_unique<TLptPortConnection>(std::move(channel));
        port->set_access_listener([&host, &port_log, started, logging](const PortAccess& a) {
            if (logging) {
                write_log_line(port_log, host.now() - started, a);
            }
            host.charge_port_access();
        });
        if (SimulatedMachine* sim = port->simulated_machine()) {
            sim->set_clock([&host] { return host.now(); });
        }
        return port;
    };
    Forms forms;
    App app(forms, host, o.dir ? std::filesystem::path(*o.dir) : executable_folder(), make_port);
    wire_controls(app);
    FormCreate(app);
    std::cout << "port: " << app.machine.port_connection->channel().name() << std::endl;
    if (host.terminated()) {
        FormClose(app.machine);
        FormDestroy(app.machine);
        return 1;
    }

    const SimulatedMachine* sim = simulated_machine(app);
    const MotorCounts at_start = sim != nullptr ? motor_counts(*sim) : MotorCounts{};
    const SimSwitches switches = o.switches.value_or(default_switches());
    match_simulated_machine(app.machine, switches);
    for (const auto& [name, value] : o.sets) {
        std::string error;
        const InputResult r = apply_set(app.machine.form, name, value, error);
        if (r == InputResult::Bad) {
            return bad_command_line(error);
        }
        if (r == InputResult::Refused) {
            std::cout << "refused: " << name << std::endl;
        }
        match_simulated_machine(app.machine, switches);
    }

    schedule_actions(app, host, o, switches);
    host.run_scheduled();
    // One more refresh period, so that the display and the trace show where the machine ended.
    host.idle(static_cast<std::int64_t>(app.machine.form.Timer4.interval()) * 1'000'000);

    FormClose(app.machine);
    print_end_lines(app, at_start, host.now() - started);
    if (o.trace &&
        !app.table.table_bitmap().picture().save(QString::fromStdString(*o.trace), "PNG")) {
        std::cerr << "mirtak-sim: cannot write " << *o.trace << "\n";
        FormDestroy(app.machine);
        return 1;
    }
    FormDestroy(app.machine);
    return 0;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    const mirtak::ParsedOptions parsed = mirtak::parse_sim_options(args);
    if (!parsed.error.empty()) {
        return mirtak::bad_command_line(parsed.error);
    }
    if (std::string e = mirtak::check_names(parsed.options); !e.empty()) {
        return mirtak::bad_command_line(e);
    }
    return mirtak::run(parsed.options);
}
