#include "core/forms.h"

namespace mirtak {

MainForm::MainForm() {
    // Hidden until a kind of program (or a Gerber file) is chosen.
    for (Control* c : {static_cast<Control*>(&Label17), static_cast<Control*>(&e_glubs),
                       static_cast<Control*>(&Label26), static_cast<Control*>(&B_drill),
                       static_cast<Control*>(&B_risov)}) {
        // on_update is still empty here, so a widget bound later has to read visible() itself.
        c->set_visible(false);
    }
}

WorkTableForm::WorkTableForm() {
    // Shown once the simulated machine's motors are modelled.
    Label3.set_visible(false);
}

Gauge& MainForm::port_gauge(int bit) {
    Gauge* gauges[] = {&Gauge2, &Gauge3, &Gauge4, &Gauge5, &Gauge6, &Gauge7, &Gauge8, &Gauge9};
    // The index is used unchecked, so bit must be 0..7; bit 3 gives Gauge5.
    return *gauges[bit];
}

CheckBox& MainForm::test_check_box(int bit) {
    CheckBox* boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4,
                         &CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8};
    return *boxes[bit];
}

}  // namespace mirtak
