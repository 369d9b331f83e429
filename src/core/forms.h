#pragma once

#include <string>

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
// form's initial values and its tab or page. Labels that only carry a fixed caption are left out.
struct MainForm : Form {
    MainForm();

    // Outside the tabs.
    PageControl PageControl1{
        on_window(), "PageControl1", {"Ручное ", "По программе", "Настройка", "   ?"}};
    StatusBar StatusBar1{
        on_window(), "StatusBar1", {"X=0.0000", "Y=0.0000", "Z=0.0000", "", "", "", "", ""}};
    Button b_stop2{on_window(), "b_stop2", "STOP"};
    FileDialog OpenFile{on_window(), "OpenFile"};

    // Tab "Ручное ".
    Gauge Gauge1{on(PageControl1, PAGE_MANUAL), "Gauge1"};
    TrackBar TrackBar1{on(PageControl1, PAGE_MANUAL), "TrackBar1", 1, 100, 30};
    Label Label46{on(PageControl1, PAGE_MANUAL), "Label46", "0.01"};
    TrackBar TrackBar2{on(PageControl1, PAGE_MANUAL), "TrackBar2", 1, 12, 1};
    Label Label5{on(PageControl1, PAGE_MANUAL), "Label5", "1 шаг"};
    Edit Edit9{on(PageControl1, PAGE_MANUAL), "Edit9", "0,0", "Перейти в точку, X"};
    Edit Edit10{on(PageControl1, PAGE_MANUAL), "Edit10", "0,0", "Перейти в точку, Y"};
    Edit Edit11{on(PageControl1, PAGE_MANUAL), "Edit11", "0,0", "Перейти в точку, Z"};
    Button BitBtn1{on(PageControl1, PAGE_MANUAL), "BitBtn1", "OK"};
    Edit Edit12{on(PageControl1, PAGE_MANUAL), "Edit12", "0,0", "Принять новые значения, X"};
    Edit Edit13{on(PageControl1, PAGE_MANUAL), "Edit13", "0,0", "Принять новые значения, Y"};
    Edit Edit14{on(PageControl1, PAGE_MANUAL), "Edit14", "0,0", "Принять новые значения, Z"};
    Button Button8{on(PageControl1, PAGE_MANUAL), "Button8", "ОК"};
    Button Button2{on(PageControl1, PAGE_MANUAL), "Button2", "ДОМОЙ"};
    Button B_up{on(PageControl1, PAGE_MANUAL), "B_up", ""};
    Button B_left{on(PageControl1, PAGE_MANUAL), "B_left", ""};
    Button B_stop{on(PageControl1, PAGE_MANUAL), "B_stop", "STOP"};
    Button B_right{on(PageControl1, PAGE_MANUAL), "B_right", ""};
    Button B_down{on(PageControl1, PAGE_MANUAL), "B_down", ""};
    Button B_z_up{on(PageControl1, PAGE_MANUAL), "B_z_up", ""};
    Button B_z_down{on(PageControl1, PAGE_MANUAL), "B_z_down", ""};
    CheckBox off_dv_ru{on(PageControl1, PAGE_MANUAL), "off_dv_ru", "отключение двигателей", true};
    Button Button5{on(PageControl1, PAGE_MANUAL), "Button5", ">0<"};
    Button Button6{on(PageControl1, PAGE_MANUAL), "Button6", ">0<"};
    Button Button7{on(PageControl1, PAGE_MANUAL), "Button7", ">0<"};

    // Tab "По программе".
    ComboBox Programs{
        on(PageControl1, PAGE_PROGRAM), "Programs", {"Рисование", "сверление", ""}, "<выбери>"};
    Edit e_sped{on(PageControl1, PAGE_PROGRAM), "e_sped", "2", "скор. X-Y, рабочая"};
    Edit e_sped2{on(PageControl1, PAGE_PROGRAM), "e_sped2", "2", "скор. X-Y, ускоренная"};
    Edit e_sped_dow{on(PageControl1, PAGE_PROGRAM), "e_sped_dow", "2", "скорость Z, рабочая"};
    Edit e_sped_up{on(PageControl1, PAGE_PROGRAM), "e_sped_up", "2", "скорость Z, ускоренная"};
    Edit e_pero{on(PageControl1, PAGE_PROGRAM), "e_pero", "1", "Z холостое"};
    Label Label17{on(PageControl1, PAGE_PROGRAM), "Label17", "глуб. отв."};
    Edit e_glubs{on(PageControl1, PAGE_PROGRAM), "e_glubs", "1", "глуб. отв."};
    Label Label26{on(PageControl1, PAGE_PROGRAM), "Label26", "мм"};
    Button SpeedButton1{on(PageControl1, PAGE_PROGRAM), "SpeedButton1", ""};
    Button SpeedButton2{on(PageControl1, PAGE_PROGRAM), "SpeedButton2", ""};
    PageControl PageControl2{
        on(PageControl1, PAGE_PROGRAM), "PageControl2", {"AutoCAD DXF", "Gerber RS274-GBR"}};
    CheckBox CheckBox10{on(PageControl1, PAGE_PROGRAM), "CheckBox10", "Вкл шпиндель сейчас", false};
    CheckBox CheckBox11{on(PageControl1, PAGE_PROGRAM), "CheckBox11", "Авто вкл/выкл шпинделя",
                        false};
    CheckBox CB_vozvrat{on(PageControl1, PAGE_PROGRAM), "CB_vozvrat", "возврат в 0,0", true};
    CheckBox off_drv{on(PageControl1, PAGE_PROGRAM), "off_drv", "откл. двигателей после ", true};
    Button B_drill{on(PageControl1, PAGE_PROGRAM), "B_drill", "Сверлить"};
    Button B_risov{on(PageControl1, PAGE_PROGRAM), "B_risov", "Рисовать"};

    // Page "AutoCAD DXF".
    Edit name_files{on(PageControl2, PAGE_DXF), "name_files", "d:\\step\\dxf\\1.dxf"};
    Button change_name{on(PageControl2, PAGE_DXF), "change_name", ""};
    CheckBox CB_holost{on(PageControl2, PAGE_DXF), "CB_holost", "холстые перем.", false};
    Button Call_V_render{on(PageControl2, PAGE_DXF), "Call_V_render", "Просмотр"};
    CheckBox CB_3d_dxf{on(PageControl2, PAGE_DXF), "CB_3d_dxf", "3D DXF !!!", false};
    Button B_optim{on(PageControl2, PAGE_DXF), "B_optim", "оптимизация"};
    Edit MaskEdit1{on(PageControl2, PAGE_DXF), "MaskEdit1", "2", "знаков после запятой"};

    // Page "Gerber RS274-GBR".
    Edit Edit15{on(PageControl2, PAGE_GERBER), "Edit15", "Файл"};
    Button BitBtn2{on(PageControl2, PAGE_GERBER), "BitBtn2", ""};
    StringGrid StringGrid1{on(PageControl2, PAGE_GERBER), "StringGrid1", 4, 50};
    Edit d_mark{on(PageControl2, PAGE_GERBER), "d_mark", "05", "Диаметр маркера, мм"};
    CheckBox CheckBox15{on(PageControl2, PAGE_GERBER), "CheckBox15",
                        "стоп при смене аппертуры (GBR)", false};
    CheckBox CheckBox14{on(PageControl2, PAGE_GERBER), "CheckBox14", "холостые перемещ", false};
    Button Button10{on(PageControl2, PAGE_GERBER), "Button10", "Просмотр"};
    CheckBox CheckBox17{on(PageControl2, PAGE_GERBER), "CheckBox17", "Exellon 3.3", false};

    // Tab "Настройка".
    ComboBox ComboBox1{on(PageControl1, PAGE_SETTINGS), "ComboBox1", {}, "<...>"};
    Edit Edit1{on(PageControl1, PAGE_SETTINGS), "Edit1", "400",
               "Передаточное отношение (шагов на мм), X"};
    Edit Edit2{on(PageControl1, PAGE_SETTINGS), "Edit2", "400",
               "Передаточное отношение (шагов на мм), Y"};
    Edit Edit3{on(PageControl1, PAGE_SETTINGS), "Edit3", "400",
               "Передаточное отношение (шагов на мм), Z"};
    Edit Edit6{on(PageControl1, PAGE_SETTINGS), "Edit6", "150",
               "Пределы перемещений по осям мм, X"};
    Edit Edit7{on(PageControl1, PAGE_SETTINGS), "Edit7", "150",
               "Пределы перемещений по осям мм, Y"};
    Edit Edit8{on(PageControl1, PAGE_SETTINGS), "Edit8", "50", "Пределы перемещений по осям мм, Z"};
    Edit ly_x{on(PageControl1, PAGE_SETTINGS), "ly_x", "0", "Коррекция люфтов, мм, X"};
    Edit ly_y{on(PageControl1, PAGE_SETTINGS), "ly_y", "0", "Коррекция люфтов, мм, Y"};
    Edit ly_z{on(PageControl1, PAGE_SETTINGS), "ly_z", "0", "Коррекция люфтов, мм, Z"};
    CheckBox CheckBox20{on(PageControl1, PAGE_SETTINGS), "CheckBox20", "контроллер Step/Dir",
                        false};
    CheckBox CheckBox18{on(PageControl1, PAGE_SETTINGS), "CheckBox18", "проверка конечников",
                        false};
    CheckBox CheckBox12{on(PageControl1, PAGE_SETTINGS), "CheckBox12", "Режим полного шага", false};
    CheckBox CheckBox19{on(PageControl1, PAGE_SETTINGS), "CheckBox19", "отслеживать габариты стола",
                        true};
    CheckBox CheckBox16{on(PageControl1, PAGE_SETTINGS), "CheckBox16", "откл. ШД при движении",
                        false};
    CheckBox CheckBox9{on(PageControl1, PAGE_SETTINGS), "CheckBox9", "Виртуальный стол", false};
    Button Button9{on(PageControl1, PAGE_SETTINGS), "Button9", "Применить/сохранить"};
    // "состояние порта LPT": Gauge2..Gauge9 are data bits 0..7.
    Label Label23{on(PageControl1, PAGE_SETTINGS), "Label23", "0"};
    Gauge Gauge2{on(PageControl1, PAGE_SETTINGS), "Gauge2"};
    Gauge Gauge3{on(PageControl1, PAGE_SETTINGS), "Gauge3"};
    Gauge Gauge4{on(PageControl1, PAGE_SETTINGS), "Gauge4"};
    Gauge Gauge5{on(PageControl1, PAGE_SETTINGS), "Gauge5"};
    Gauge Gauge6{on(PageControl1, PAGE_SETTINGS), "Gauge6"};
    Gauge Gauge7{on(PageControl1, PAGE_SETTINGS), "Gauge7"};
    Gauge Gauge8{on(PageControl1, PAGE_SETTINGS), "Gauge8"};
    Gauge Gauge9{on(PageControl1, PAGE_SETTINGS), "Gauge9"};
    SpinEdit SpinEdit1{on(PageControl1, PAGE_SETTINGS), "SpinEdit1", 50, 5000, 500};
    // "Проверка порта LPT": CheckBox1..CheckBox8 are data bits 0..7.
    CheckBox CheckBox1{on(PageControl1, PAGE_SETTINGS), "CheckBox1", "", false};
    CheckBox CheckBox2{on(PageControl1, PAGE_SETTINGS), "CheckBox2", "", false};
    CheckBox CheckBox3{on(PageControl1, PAGE_SETTINGS), "CheckBox3", "", false};
    CheckBox CheckBox4{on(PageControl1, PAGE_SETTINGS), "CheckBox4", "", false};
    CheckBox CheckBox5{on(PageControl1, PAGE_SETTINGS), "CheckBox5", "", false};
    CheckBox CheckBox6{on(PageControl1, PAGE_SETTINGS), "CheckBox6", "", false};
    CheckBox CheckBox7{on(PageControl1, PAGE_SETTINGS), "CheckBox7", "", false};
    CheckBox CheckBox8{on(PageControl1, PAGE_SETTINGS), "CheckBox8", "", false};
    Label Label35{on(PageControl1, PAGE_SETTINGS), "Label35", "0"};
    Button Button4{on(PageControl1, PAGE_SETTINGS), "Button4", "передать в lpt"};

    // Timers.
    Timer Timer1{on_window(), "Timer1", 500};
    Timer Timer4{on_window(), "Timer4", 333};

    // The name of the control that has the input focus, empty for none.
    std::string focused;

    Gauge& port_gauge(int bit);         // Gauge2 + bit, bit 0..7
    CheckBox& test_check_box(int bit);  // CheckBox1 + bit, bit 0..7
};

// The continue window F_stop: not modal; L_stop carries the answer.
struct ContinueForm {
    Label Label1{Placement{}, "Label1", "Продолжить?"};
    Label L_stop{Placement{}, "L_stop", ""};
    Button Button1{Placement{}, "Button1", "ДА"};
    Button Button2{Placement{}, "Button2", "НЕТ"};
    int width = 160;
    bool visible = false;
    // How many continue questions wait for their answer.
    int waiting = 0;
};

// The preview window Form2 (its picture lives with the preview drawing).
struct PreviewForm {
    bool visible = false;
    bool focused = false;
    // Counts the previews begun, so that the window can bring each new one to the front.
    int drawings = 0;
    // Client size of the window; a preview recreates the picture at this size.
    int width = 300;
    int height = 200;
    // The window's caption: its title, and the estimate of the previewed job once counted.
    std::string caption = "Просмотр файла";
};

// The work table window Rab_stol (its picture lives with the work table drawing).
struct WorkTableForm : Form {
    bool visible = true;
    TrackBar TrackBar1{on_window(), "TrackBar1", 20, 100, 50};
    Label Label2{on_window(), "Label2", "50% "};
    Button Button2{on_window(), "Button2", "очистить"};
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
