#pragma once

// A machine on the simulated port, for the tests of the core and of the layers above it.
//
//   CoreFixture core;                       // 400 steps per mm on every axis, phase wiring
//   lpt_out(core.machine, AXIS_X, 10, 5);
//   EXPECT_EQ(core.sim.axis(AXIS_X).position, 10);
//   EXPECT_EQ(core.data_writes().size(), 30u);
//
// What it sets up: the four forms with their initial values, a HeadlessHost on the virtual clock,
// the Machine with its port object on the simulated channel ($378 chosen in ComboBox1), every port
// access charged to the virtual clock and recorded by the simulated machine with the virtual time,
// the continue window's "ДА" and "НЕТ" connected (the check boxes' handlers are the app's),
// Timer1 and Timer4 attached to the host (with no handlers), the drivers latched at phase index 1,
// and the accesses of all this cleared. Nothing reads cfg.ini or rez.ini.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "core/machine_state.h"
#include "core/moves.h"
#include "core/step_generator.h"
#include "port/channel_factory.h"
#include "port/lpt_constants.h"
#include "port/simulated_machine.h"
#include "support/phase_drivers.h"
#include "support/port_writes.h"

namespace mirtak {

class CoreFixture {
  public:
    explicit CoreFixture(HeadlessHostOptions options = {}, double steps_per_mm = 400)
        : host(options),
          machine(forms, host, ".",
                  [] { return std::make_unique<TLptPortConnection>(make_simulated_channel()); }),
          sim(open_port(machine, host)) {
        machine.form.ComboBox1.add_item("$378");
        machine.form.ComboBox1.set_item_index(0);
        forms.F_stop.Button1.on_click = [this] { answer_continue(forms.F_stop, true); };
        forms.F_stop.Button2.on_click = [this] { answer_continue(forms.F_stop, false); };
        host.attach_timer(machine.form.Timer1);
        host.attach_timer(machine.form.Timer4);
        machine.state.steps_per_mm = {steps_per_mm, steps_per_mm, steps_per_mm};
        set_up_phase_drivers(sim, machine.state.steps_per_mm);
    }
    CoreFixture(const CoreFixture&) = delete;
    CoreFixture& operator=(const CoreFixture&) = delete;

    Forms forms;
    HeadlessHost host;
    Machine machine;
    SimulatedMachine& sim;

    // The port accesses that wrote the data register of $378, in order, with their virtual times.
    std::vector<RecordedAccess> data_write_accesses() const {
        std::vector<RecordedAccess> out;
        for (const RecordedAccess& a : sim.accesses()) {
            if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
                out.push_back(a);
            }
        }
        return out;
    }

    // The bytes of data_write_accesses().
    std::vector<std::uint8_t> data_writes() const { return mirtak::data_writes(sim); }

  private:
    static SimulatedMachine& open_port(Machine& m, HeadlessHost& h) {
        m.port_connection = m.make_port();
        m.port_connection->set_access_listener([&h](const PortAccess&) { h.charge_port_access(); });
        SimulatedMachine& sim = *m.port_connection->simulated_machine();
        sim.set_clock([&h] { return h.now(); });
        sim.set_recording(true);
        return sim;
    }
};

}  // namespace mirtak
