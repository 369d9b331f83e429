#include "core/form_pages.h"

#include <algorithm>
#include <initializer_list>

namespace mirtak {

namespace {

using Controls = std::initializer_list<const Control*>;

bool among(Controls controls, const Control& c) {
    return std::find(controls.begin(), controls.end(), &c) != controls.end();
}

}  // namespace

bool on_active_page(const MainForm& f, const Control& c) {
    const int tab = f.PageControl1.active_page();
    const Controls manual = {
        &f.Gauge1,    &f.TrackBar1, &f.Label46, &f.TrackBar2, &f.Label5, &f.Edit9,   &f.Edit10,
        &f.Edit11,    &f.BitBtn1,   &f.Edit12,  &f.Edit13,    &f.Edit14, &f.Button8, &f.Button2,
        &f.B_up,      &f.B_left,    &f.B_stop,  &f.B_right,   &f.B_down, &f.B_z_up,  &f.B_z_down,
        &f.off_dv_ru, &f.Button5,   &f.Button6, &f.Button7,
    };
    const Controls program = {
        &f.Programs,     &f.e_sped,       &f.e_sped2,    &f.e_sped_dow, &f.e_sped_up,
        &f.e_pero,       &f.Label17,      &f.e_glubs,    &f.Label26,    &f.SpeedButton1,
        &f.SpeedButton2, &f.PageControl2, &f.CheckBox10, &f.CheckBox11, &f.CB_vozvrat,
        &f.off_drv,      &f.B_drill,      &f.B_risov,
    };
    const Controls dxf = {
        &f.name_files, &f.change_name, &f.CB_holost, &f.Call_V_render,
        &f.CB_3d_dxf,  &f.B_optim,     &f.MaskEdit1,
    };
    const Controls gerber = {
        &f.Edit15,     &f.BitBtn2,    &f.StringGrid1, &f.d_mark,
        &f.CheckBox15, &f.CheckBox14, &f.Button10,    &f.CheckBox17,
    };
    const Controls settings = {
        &f.ComboBox1,  &f.Edit1,      &f.Edit2,      &f.Edit3,     &f.Edit6,      &f.Edit7,
        &f.Edit8,      &f.ly_x,       &f.ly_y,       &f.ly_z,      &f.CheckBox20, &f.CheckBox18,
        &f.CheckBox12, &f.CheckBox19, &f.CheckBox16, &f.CheckBox9, &f.Button9,    &f.Label23,
        &f.Gauge2,     &f.Gauge3,     &f.Gauge4,     &f.Gauge5,    &f.Gauge6,     &f.Gauge7,
        &f.Gauge8,     &f.Gauge9,     &f.SpinEdit1,  &f.CheckBox1, &f.CheckBox2,  &f.CheckBox3,
        &f.CheckBox4,  &f.CheckBox5,  &f.CheckBox6,  &f.CheckBox7, &f.CheckBox8,  &f.Label35,
        &f.Button4,
    };
    if (among(manual, c)) {
        return tab == PAGE_MANUAL;
    }
    if (among(program, c)) {
        return tab == PAGE_PROGRAM;
    }
    if (among(dxf, c)) {
        return tab == PAGE_PROGRAM && f.PageControl2.active_page() == PAGE_DXF;
    }
    if (among(gerber, c)) {
        return tab == PAGE_PROGRAM && f.PageControl2.active_page() == PAGE_GERBER;
    }
    if (among(settings, c)) {
        return tab == PAGE_SETTINGS;
    }
    return true;
}

}  // namespace mirtak
