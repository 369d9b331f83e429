#pragma once

// The program started on the simulated port, for the tests of the app layer:
//
//   AppFixture f;                 // cfg.ini with 400 steps per mm, table 150 x 150 x 50
//   f.form().B_right.operator_click();
//   EXPECT_EQ(f.sim->axis(AXIS_X).position, 1);
//
// A temporary folder holds the cfg.ini written from the setup; the controls are wired and the
// main window's FormCreate runs as in the program; the simulated machine is wired as the settings
// say (phase drivers, units per mm from steps_per_mm, no switches placed) with its drivers at
// phase index 1, where the machine state says the motors stand; its recorded accesses are cleared.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_startup.h"
#include "app/wiring.h"
#include "core/headless_host.h"
#include "port/channel_factory.h"
#include "port/simulated_machine.h"
#include "support/phase_drivers.h"
#include "support/port_writes.h"
#include "support/temp_folder.h"

namespace mirtak {

struct AppSetup {
    double steps_x = 400;
    double steps_y = 400;
    double steps_z = 400;
    int table_x = 150;
    int table_y = 150;
    int table_z = 50;
    bool check_limits = false;  // konech: CheckBox18
    bool watch_table = true;    // gab: CheckBox19
    // Makes what stands as cfg.ini in the folder instead (nothing, a folder, a pipe...).
    std::function<void(const std::filesystem::path& folder)> make_cfg;
};

class AppFixture {
  public:
    explicit AppFixture(const AppSetup& setup = {})
        : app(forms, host, write_cfg(setup), [this] { return open_port(); }) {
        wire_controls(app);
        FormCreate(app);
        sim = app.machine.port_connection->simulated_machine();
        set_up_phase_drivers(*sim, app.machine.state.steps_per_mm);
    }
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    MainForm& form() { return app.machine.form; }
    Machine& machine() { return app.machine; }
    MachineState& state() { return app.machine.state; }

    // The bytes written to the data register of $378 since the set-up, in order.
    std::vector<std::uint8_t> data_writes() const { return mirtak::data_writes(*sim); }

    bool transcript_has(const std::string& line) const {
        for (const std::string& l : host.transcript()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

  private:
    // Writes cfg.ini into the fixture's folder; returns the folder.
    std::filesystem::path write_cfg(const AppSetup& s) {
        if (s.make_cfg) {
            s.make_cfg(dir_.path());
            return dir_.path();
        }
        std::ostringstream cfg;
        cfg << "[SOME]\n"
            << "itx=" << s.steps_x << "\nity=" << s.steps_y << "\nitz=" << s.steps_z << "\n"
            << "x_gab=" << s.table_x << "\ny_gab=" << s.table_y << "\nz_gab=" << s.table_z << "\n"
            << "konech=" << (s.check_limits ? 1 : 0) << "\ngab=" << (s.watch_table ? 1 : 0) << "\n";
        dir_.write("cfg.ini", cfg.str());
        return dir_.path();
    }

    std::unique_ptr<TLptPortConnection> open_port() {
        auto port = std::make_unique<TLptPortConnection>(make_simulated_channel());
        port->set_access_listener([this](const PortAccess&) { host.charge_port_access(); });
        port->simulated_machine()->set_clock([this] { return host.now(); });
        port->simulated_machine()->set_recording(true);
        return port;
    }

    TempFolder dir_;

  public:
    Forms forms;
    HeadlessHost host;
    App app;
    SimulatedMachine* sim = nullptr;
};

}  // namespace mirtak
