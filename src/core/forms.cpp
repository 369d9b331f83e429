#include "core/forms.h"

namespace mirtak {

MainForm::MainForm() {
    controls_ = {
        &PageControl1, &StatusBar1, &b_stop2,       &OpenFile,     &Gauge1,       &TrackBar1,
        &Label46,      &TrackBar2,  &Label5,        &Edit9,        &Edit10,       &Edit11,
        &BitBtn1,      &Edit12,     &Edit13,        &Edit14,       &Button8,      &Button2,
        &B_up,         &B_left,     &B_stop,        &B_right,      &B_down,       &B_z_up,
        &B_z_down,     &off_dv_ru,  &Button5,       &Button6,      &Button7,      &Programs,
        &e_sped,       &e_sped2,    &e_sped_dow,    &e_sped_up,    &e_pero,       &Label17,
        &e_glubs,      &Label26,    &SpeedButton1,  &SpeedButton2, &PageControl2, &CheckBox10,
        &CheckBox11,   &CB_vozvrat, &off_drv,       &B_drill,      &B_risov,      &name_files,
        &change_name,  &CB_holost,  &Call_V_render, &CB_3d_dxf,    &B_optim,      &MaskEdit1,
        &Edit15,       &BitBtn2,    &StringGrid1,   &d_mark,       &CheckBox15,   &CheckBox14,
        &Button10,     &CheckBox17, &ComboBox1,     &Edit1,        &Edit2,        &Edit3,
        &Edit6,        &Edit7,      &Edit8,         &ly_x,         &ly_y,         &ly_z,
        &CheckBox20,   &CheckBox18, &CheckBox12,    &CheckBox19,   &CheckBox16,   &CheckBox9,
        &Button9,      &Label23,    &Gauge2,        &Gauge3,       &Gauge4,       &Gauge5,
        &Gauge6,       &Gauge7,     &Gauge8,        &Gauge9,       &SpinEdit1,    &CheckBox1,
        &CheckBox2,    &CheckBox3,  &CheckBox4,     &CheckBox5,    &CheckBox6,    &CheckBox7,
        &CheckBox8,    &Label35,    &Button4,       &Timer1,       &Timer4,
    };
    // Hidden until a kind of program (or a Gerber file) is chosen.
    for (Control* c : {static_cast<Control*>(&Label17), static_cast<Control*>(&e_glubs),
                       static_cast<Control*>(&Label26), static_cast<Control*>(&B_drill),
                       static_cast<Control*>(&B_risov)}) {
        c->set_visible(false);
    }
}

Control* MainForm::find(std::string_view name) {
    for (Control* c : controls_) {
        if (c->name() == name) {
            return c;
        }
    }
    return nullptr;
}

Gauge& MainForm::port_gauge(int bit) {
    Gauge* gauges[] = {&Gauge2, &Gauge3, &Gauge4, &Gauge5, &Gauge6, &Gauge7, &Gauge8, &Gauge9};
    return *gauges[bit];
}

CheckBox& MainForm::test_check_box(int bit) {
    CheckBox* boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4,
                         &CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8};
    return *boxes[bit];
}

}  // namespace mirtak
