#include "core/startup.h"

#include <string>

#include "core/config.h"
#include "core/edit_number.h"
#include "core/handler_guard.h"
#include "core/port_failures.h"
#include "core/step_generator.h"
#include "port/port_operations.h"

namespace mirtak {

namespace {

void report_port_failure(Machine& m) {
    const PortChannel& channel = m.port_connection->channel();
    std::string text = "Ошибка при создании объекта Lpt,  драйвер ERROR,  код = " +
                       std::to_string(channel.open_error());
    // On Linux the code alone rarely tells the operator what to do (join the lp group, load the
    // parport driver), so the channel's advice follows on its own line.
    if (const std::string hint = channel.open_hint(); !hint.empty()) {
        text += "\n" + hint;
    }
    m.host.message_box(text, "ERROR");
    m.host.terminate();
}

// $3BC, $378 and $278 keep their places in the list; a card's port follows them, by its base and
// device ("$E010 (parport1)").
void list_ports(Machine& m) {
    ComboBox& box = m.form.ComboBox1;
    box.clear_items();
    box.set_item_index(-1);
    box.set_text("");
    for (const ChannelPort& p : ports_that_answer(*m.port_connection)) {
        box.add_item(p.name);
    }
    if (!box.items().empty()) {
        box.set_item_index(0);
    }
}

}  // namespace

void FormCreate(Machine& m, const StartupHooks& hooks) {
    m.port_connection = m.make_port();
    if (!m.port_connection->IsOpen()) {
        report_port_failure(m);
    }
    list_ports(m);
    load_cfg(m);
    // The port that will be driven and its wiring are known from here: a fault or a second signal
    // before the first motion releases that port, not whichever one the detection probed last.
    m.port_connection->set_emergency_release(port_base(*m.port_connection, m.form.ComboBox1.text()),
                                             release_byte(m));
    m.state.pos_x = 0;
    m.state.pos_y = 0;
    m.state.pos_z = 0;
    if (hooks.create) {
        hooks.create();
    }
    // The edit still holds the form's text here: rez.ini is loaded into it only below, and the job
    // parameters follow the edits when a job starts.
    m.state.travel_height = edit_number(m.form.e_pero);
    if (hooks.clear_and_draw_grid) {
        hooks.clear_and_draw_grid();
    }
    m.state.trace_prev_z = 0;
    // One rez.ini error is told once: the last choices are read only from a file that read.
    guarded(m, [&m, &hooks] {
        if (hooks.load_job_edits) {
            hooks.load_job_edits();
        }
        load_last_job_choice(m);
    });
    m.form.StatusBar1.set_font_size(11);
}

void FormClose(Machine& m) {
    // A release that did not get out is told.
    if (!motors_off(m, kCloseReleaseAttempts)) {
        report_release_failure(m);
    }
    save_last_job_choice(m);
}

void FormDestroy(Machine& m) {
    m.port_connection.reset();
}

}  // namespace mirtak
