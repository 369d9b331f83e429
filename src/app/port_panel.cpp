/*
 * Lets the operator watch and set the port's data lines by hand: a timer shows the byte read, and
 * a button sends one put together from check boxes.
 */
#include "app/port_panel.h"

#include <string>

#include "port/lpt_constants.h"
#include "port/port_operations.h"

namespace mirtak {

void Timer1Timer(Machine& m) {
    MainForm& f = m.form;
    if (!m.port_connection) {
        return;
    }
    TLptPortConnection& port = *m.port_connection;
    const std::uint8_t value = port.ReadRegister(port_base(port, f.ComboBox1.text()), LPT_DATA);
    f.Label23.set_caption(std::to_string(value));
    for (int bit = 0; bit < 8; ++bit) {
        f.port_gauge(bit).set_progress(data_bit(port, f.ComboBox1.text(), bit) ? 100 : 0);
    }
}

void SpinEdit1Change(Machine& m) {
    m.form.Timer1.set_interval(m.form.SpinEdit1.position());
}

void Button4Click(Machine& m) {
    MainForm& f = m.form;
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (f.test_check_box(bit).checked()) {
            // Boxes for bits 0, 2 and 7 give 1 + 4 + 128 = 133. All eight give 255, so the later
            // cast to a byte loses nothing.
            value += 1 << bit;
        }
    }
    f.Label35.set_caption(std::to_string(value));
    if (m.port_connection) {
        m.port_connection->WriteRegister(port_base(*m.port_connection, f.ComboBox1.text()),
                                         LPT_DATA, static_cast<std::uint8_t>(value));
    }
}

}  // namespace mirtak
