#pragma once

#include <memory>

#include "core/machine.h"
#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"
#include "port/simulated_machine.h"

namespace mirtak {

// What a benchmark's machine makes its port from: the simulated machine.
inline std::unique_ptr<TLptPortConnection> simulated_port() {
    return std::make_unique<TLptPortConnection>(make_simulated_channel());
}

// Opens the machine's port on the simulated machine and chooses its first port ("$378") as the
// operator would on the settings tab; the machine behind it.
inline SimulatedMachine& open_simulated_port(Machine& m) {
    m.port_connection = m.make_port();
    m.form.ComboBox1.add_item("$378");
    m.form.ComboBox1.set_item_index(0);
    return *m.port_connection->simulated_machine();
}

}  // namespace mirtak
