#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/controls.h"

namespace mirtak {

// Tab indexes of PageControl1 and PageControl2.
inline constexpr int PAGE_MANUAL = 0;    // "Ручное "
inline constexpr int PAGE_PROGRAM = 1;   // "По программе"
inline constexpr int PAGE_SETTINGS = 2;  // "Настройка"
inline constexpr int PAGE_ABOUT = 3;     // "   ?"
inline constexpr int PAGE_DXF = 0;       // "AutoCAD DXF"
inline constexpr int PAGE_GERBER = 1;    // "Gerber RS274-GBR"

// The main window Form1: every control a handler reads or writes, by its form name, with the
// form's initial values. Labels that only carry a fixed caption are left out.
struct MainForm {
    MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Outside the tabs.
    PageControl PageControl1{"PageControl1", {"Ручное ", "По программе", "Настройка", "   ?"}};
    StatusBar StatusBar1{"StatusBar1", {"X=0.0000", "Y=0.0000", "Z=0.0000", "", "", "", "", ""}};
    Button b_stop2{"b_stop2", "STOP"};
    FileDialog OpenFile{"OpenFile"};

    // Tab "Ручное ".
    Gauge Gauge1{"Gauge1"};
    TrackBar TrackBar1{"TrackBar1", 1, 100, 30};
    Label Label46{"Label46", "0.01"};
    TrackBar TrackBar2{"TrackBar2", 1, 12, 1};
    Label Label5{"Label5", "1 шаг"};
    Edit Edit9{"Edit9", "0,0"};
    Edit Edit10{"Edit10", "0,0"};
    Edit Edit11{"Edit11", "0,0"};
    Button BitBtn1{"BitBtn1", "OK"};
    Edit Edit12{"Edit12", "0,0"};
    Edit Edit13{"Edit13", "0,0"};
    Edit Edit14{"Edit14", "0,0"};
    Button Button8{"Button8", "ОК"};
    Button Button2{"Button2", "ДОМОЙ"};
    Button B_up{"B_up", ""};
    Button B_left{"B_left", ""};
    Button B_stop{"B_stop", "STOP"};
    Button B_right{"B_right", ""};
    Button B_down{"B_down", ""};
    Button B_z_up{"B_z_up", ""};
    Button B_z_down{"B_z_down", ""};
    CheckBox off_dv_ru{"off_dv_ru", "отключение двигателей", true};
    Button Button5{"Button5", ">0<"};
    Button Button6{"Button6", ">0<"};
    Button Button7{"Button7", ">0<"};

    // Tab "По программе".
    ComboBox Programs{"Programs", {"Рисование", "сверление", ""}, "<выбери>"};
    Edit e_sped{"e_sped", "2"};
    Edit e_sped2{"e_sped2", "2"};
    Edit e_sped_dow{"e_sped_dow", "2"};
    Edit e_sped_up{"e_sped_up", "2"};
    Edit e_pero{"e_pero", "1"};
    Label Label17{"Label17", "глуб. отв."};
    Edit e_glubs{"e_glubs", "1"};
    Label Label26{"Label26", "мм"};
    Button SpeedButton1{"SpeedButton1", ""};
    Button SpeedButton2{"SpeedButton2", ""};
    PageControl PageControl2{"PageControl2", {"AutoCAD DXF", "Gerber RS274-GBR"}};
    CheckBox CheckBox10{"CheckBox10", "Вкл шпиндель сейчас", false};
    CheckBox CheckBox11{"CheckBox11", "Авто вкл/выкл шпинделя", false};
    CheckBox CB_vozvrat{"CB_vozvrat", "возврат в 0,0", true};
    CheckBox off_drv{"off_drv", "откл. двигателей после ", true};
    Button B_drill{"B_drill", "Сверлить"};
    Button B_risov{"B_risov", "Рисовать"};

    // Page "AutoCAD DXF".
    Edit name_files{"name_files", "d:\\step\\dxf\\1.dxf"};
    Button change_name{"change_name", ""};
    CheckBox CB_holost{"CB_holost", "холстые перем.", false};
    Button Call_V_render{"Call_V_render", "Просмотр"};
    CheckBox CB_3d_dxf{"CB_3d_dxf", "3D DXF !!!", false};
    Button B_optim{"B_optim", "оптимизация"};
    Edit MaskEdit1{"MaskEdit1", "2"};

    // Page "Gerber RS274-GBR".
    Edit Edit15{"Edit15", "Файл"};
    Button BitBtn2{"BitBtn2", ""};
    StringGrid StringGrid1{"StringGrid1", 4, 50};
    Edit d_mark{"d_mark", "05"};
    CheckBox CheckBox15{"CheckBox15", "стоп при смене аппертуры (GBR)", false};
    CheckBox CheckBox14{"CheckBox14", "холостые перемещ", false};
    Button Button10{"Button10", "Просмотр"};
    CheckBox CheckBox17{"CheckBox17", "Exellon 3.3", false};

    // Tab "Настройка".
    ComboBox ComboBox1{"ComboBox1", {}, "<...>"};
    Edit Edit1{"Edit1", "400"};
    Edit Edit2{"Edit2", "400"};
    Edit Edit3{"Edit3", "400"};
    Edit Edit6{"Edit6", "150"};
    Edit Edit7{"Edit7", "150"};
    Edit Edit8{"Edit8", "50"};
    Edit ly_x{"ly_x", "0"};
    Edit ly_y{"ly_y", "0"};
    Edit ly_z{"ly_z", "0"};
    CheckBox CheckBox20{"CheckBox20", "контроллер Step/Dir", false};
    CheckBox CheckBox18{"CheckBox18", "проверка конечников", false};
    CheckBox CheckBox12{"CheckBox12", "Режим полного шага", false};
    CheckBox CheckBox19{"CheckBox19", "отслеживать габариты стола", true};
    CheckBox CheckBox16{"CheckBox16", "откл. ШД при движении", false};
    CheckBox CheckBox9{"CheckBox9", "Виртуальный стол", false};
    Button Button9{"Button9", "Применить/сохранить"};
    // "состояние порта LPT": Gauge2..Gauge9 are data bits 0..7.
    Label Label23{"Label23", "0"};
    Gauge Gauge2{"Gauge2"};
    Gauge Gauge3{"Gauge3"};
    Gauge Gauge4{"Gauge4"};
    Gauge Gauge5{"Gauge5"};
    Gauge Gauge6{"Gauge6"};
    Gauge Gauge7{"Gauge7"};
    Gauge Gauge8{"Gauge8"};
    Gauge Gauge9{"Gauge9"};
    SpinEdit SpinEdit1{"SpinEdit1", 50, 5000, 500};
    // "Проверка порта LPT": CheckBox1..CheckBox8 are data bits 0..7.
    CheckBox CheckBox1{"CheckBox1", "", false};
    CheckBox CheckBox2{"CheckBox2", "", false};
    CheckBox CheckBox3{"CheckBox3", "", false};
    CheckBox CheckBox4{"CheckBox4", "", false};
    CheckBox CheckBox5{"CheckBox5", "", false};
    CheckBox CheckBox6{"CheckBox6", "", false};
    CheckBox CheckBox7{"CheckBox7", "", false};
    CheckBox CheckBox8{"CheckBox8", "", false};
    Label Label35{"Label35", "0"};
    Button Button4{"Button4", "передать в lpt"};

    // Timers.
    Timer Timer1{"Timer1", 500};
    Timer Timer4{"Timer4", 333};

    // The name of the control that has the input focus, empty for none.
    std::string focused;

    // A control by its form name, nullptr when there is none of that name.
    Control* find(std::string_view name);
    const std::vector<Control*>& controls() const { return controls_; }

    Gauge& port_gauge(int bit);         // Gauge2 + bit, bit 0..7
    CheckBox& test_check_box(int bit);  // CheckBox1 + bit, bit 0..7

  private:
    std::vector<Control*> controls_;
};

// The continue window F_stop: not modal; L_stop carries the answer.
struct ContinueForm {
    Label Label1{"Label1", "Продолжить?"};
    Label L_stop{"L_stop", ""};
    int width = 160;
    bool visible = false;

    // "ДА" and "НЕТ".
    void Button1Click() {
        L_stop.set_caption("yes");
        visible = false;
    }
    void Button2Click() {
        L_stop.set_caption("no");
        visible = false;
    }
};

// The preview window Form2 (its picture lives with the preview drawing).
struct PreviewForm {
    bool visible = false;
    bool focused = false;
    // Client size of the window; a preview recreates the picture at this size.
    int width = 300;
    int height = 200;
};

// The work table window Rab_stol (its picture lives with the work table drawing).
struct WorkTableForm {
    bool visible = true;
    TrackBar TrackBar1{"TrackBar1", 20, 100, 50};
    Label Label2{"Label2", "50% "};
    Button Button2{"Button2", "очистить"};
    // The scroll box's extent: the image's own 2000 pixels until the zoom slider first sets it.
    int scroll_range = 2000;
};

// The four windows, created at start-up in this order.
struct Forms {
    MainForm Form1;
    ContinueForm F_stop;
    PreviewForm Form2;
    WorkTableForm Rab_stol;
};

}  // namespace mirtak
