/*
 * Models the program's windows as structs whose members are their controls, so that handlers work
 * on named fields of one Forms object. Each control starts with a placement from on() or
 * on_window(), which ties it to a page or to the window itself, and then takes its form name and
 * initial values. That placement is what lets on_active_page tell whether the operator can see the
 * control. Members are constructed in the order they are declared, so each page control has to
 * stand above the controls placed on it. Code that must visit every control goes through
 * Forms::listed().
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/controls.h"

namespace mirtak {

// Tab indexes of PageControl1 and PageControl2.
inline constexpr int PAGE_MANUAL = 0;    // "Ручное "
// The values are positions in PageControl1's list of captions, so inserting or reordering a tab
// there means renumbering these constants with it.
inline constexpr int PAGE_PROGRAM = 1;   // "По программе"
inline constexpr int PAGE_SETTINGS = 2;  // "Настройка"
// No member of MainForm is placed on this tab; the index only keeps its place after the settings.
inline constexpr int PAGE_ABOUT = 3;     // "   ?"
// Numbering starts again at 0 for PageControl2, so an index means something only together with its
// page control. PAGE_GERBER and PAGE_PROGRAM are both 1: pairing PAGE_GERBER with PageControl1
// would compile and put the control on the program tab.
inline constexpr int PAGE_DXF = 0;       // "AutoCAD DXF"
inline constexpr int PAGE_GERBER = 1;    // "Gerber RS274-GBR"
inline constexpr int PAGE_GCODE = 2;     // "G-code"

// The main window Form1: every control a handler reads or writes, by its form name, with the
// form's initial values and its tab or page. Labels that only carry a fixed caption are left out.
struct MainForm : Form {
    // The member initialisers below run first and the constructor's body then hides the hole
    // depth's caption, edit and unit and both start buttons. An initialiser here therefore doesn't
    // tell whether its control can be seen at start.
    MainForm();

    // Outside the tabs.
    PageControl PageControl1{
        on_window({"the main window's tabs: manual control, the program, the settings, about",
                   "core/form_pages.h, app/keyboard_jog.cpp, app/manual_control.cpp"}),
        "PageControl1",
        {"Ручное ", "По программе", "Настройка", "   ?"}};
    // Eight panels: the first three start as the coordinates in X, Y, Z order, and the other five
    // start empty. Code that addresses a panel by its position depends on this order.
    StatusBar StatusBar1{
        on_window({"the position X, Y, Z, the tripped limit switches and the job's state",
                   "app/work_table.cpp, app/job_status.cpp, app/job_progress.cpp"}),
        "StatusBar1",
        {"X=0.0000", "Y=0.0000", "Z=0.0000", "", "", "", "", ""}};
    // Placed on the window, so it counts as visible whichever tab is active, while B_stop can be
    // seen only on the manual tab. The two names are easily confused.
    Button b_stop2{
        on_window({"STOP outside the tabs; away from the manual tab it answers an open question no",
                   "app/manual_control.cpp"}),
        "b_stop2", "STOP"};
    FileDialog OpenFile{
        on_window({"the file-open dialog of the file buttons", "app/job_file_choice.cpp"}),
        "OpenFile"};

    // Tab "Ручное ".
    Gauge Gauge1{on(PageControl1, PAGE_MANUAL,
                    {"how far the running run of steps has come",
                     "core/motion_executor.cpp, app/job_progress.cpp"}),
                 "Gauge1"};
    // The numbers are the lowest, highest and starting positions: 1 to 100, starting at 30. The
    // slider holds a position, and Label46 is what carries the speed as text.
    TrackBar TrackBar1{on(PageControl1, PAGE_MANUAL,
                          {"the manual speed", "app/manual_control.cpp, core/config.cpp"}),
                       "TrackBar1", 1, 100, 30};
    Label Label46{on(PageControl1, PAGE_MANUAL,
                     {"the manual speed in mm/s", "app/manual_control.cpp, core/config.cpp"}),
                  "Label46", "0.01"};
    // Twelve positions, of which the first goes with the "1 шаг" that Label5 starts with. A change
    // of the starting position needs a matching change of that text.
    TrackBar TrackBar2{
        on(PageControl1, PAGE_MANUAL,
           {"the jog distance of one press of a jog button", "app/manual_control.cpp"}),
        "TrackBar2", 1, 12, 1};
    Label Label5{on(PageControl1, PAGE_MANUAL, {"the jog distance", "app/manual_control.cpp"}),
                 "Label5", "1 шаг"};
    // The last argument is the caption that edit_message puts in front of a conversion error. It
    // names the axis as well as the group, because the edits for X, Y and Z would otherwise give
    // messages that can't be told apart.
    Edit Edit9{on(PageControl1, PAGE_MANUAL, {"X of the point to go to", "app/manual_control.cpp"}),
               "Edit9", "0,0", "Перейти в точку, X"};
    Edit Edit10{
        on(PageControl1, PAGE_MANUAL, {"Y of the point to go to", "app/manual_control.cpp"}),
        "Edit10", "0,0", "Перейти в точку, Y"};
    Edit Edit11{
        on(PageControl1, PAGE_MANUAL, {"Z of the point to go to", "app/manual_control.cpp"}),
        "Edit11", "0,0", "Перейти в точку, Z"};
    Button BitBtn1{on(PageControl1, PAGE_MANUAL,
                      {"goes to the point of Edit9..Edit11", "app/manual_control.cpp"}),
                   "BitBtn1", "OK"};
    // These three look like Edit9..Edit11 and start with the same text, but they redefine the
    // position where the tool stands instead of giving a target. Mixing up the groups would change
    // the coordinates where a move was wanted.
    Edit Edit12{on(PageControl1, PAGE_MANUAL,
                   {"the X to take for where the tool stands", "app/manual_control.cpp"}),
                "Edit12", "0,0", "Принять новые значения, X"};
    Edit Edit13{on(PageControl1, PAGE_MANUAL,
                   {"the Y to take for where the tool stands", "app/manual_control.cpp"}),
                "Edit13", "0,0", "Принять новые значения, Y"};
    Edit Edit14{on(PageControl1, PAGE_MANUAL,
                   {"the Z to take for where the tool stands", "app/manual_control.cpp"}),
                "Edit14", "0,0", "Принять новые значения, Z"};
    Button Button8{on(PageControl1, PAGE_MANUAL,
                      {"takes Edit12..Edit14 as the coordinates of where the tool stands",
                       "app/manual_control.cpp"}),
                   "Button8", "ОК"};
    // The name Button2 is also used in ContinueForm and WorkTableForm, for unrelated buttons. A
    // control's name identifies it only together with its window.
    Button Button2{on(PageControl1, PAGE_MANUAL,
                      {"home: toward lower X until its switch trips, then the same in Y",
                       "app/manual_control.cpp"}),
                   "Button2", "ДОМОЙ"};
    Button B_up{on(PageControl1, PAGE_MANUAL, {"a jog toward higher Y", "app/manual_control.cpp"}),
                "B_up", ""};
    Button B_left{on(PageControl1, PAGE_MANUAL, {"a jog toward lower X", "app/manual_control.cpp"}),
                  "B_left", ""};
    Button B_stop{on(PageControl1, PAGE_MANUAL,
                     {"STOP: the motion ends at its next step", "app/manual_control.cpp"}),
                  "B_stop", "STOP"};
    Button B_right{
        on(PageControl1, PAGE_MANUAL, {"a jog toward higher X", "app/manual_control.cpp"}),
        "B_right", ""};
    Button B_down{on(PageControl1, PAGE_MANUAL, {"a jog toward lower Y", "app/manual_control.cpp"}),
                  "B_down", ""};
    Button B_z_up{
        on(PageControl1, PAGE_MANUAL, {"a jog toward higher Z", "app/manual_control.cpp"}),
        "B_z_up", ""};
    Button B_z_down{
        on(PageControl1, PAGE_MANUAL, {"a jog toward lower Z", "app/manual_control.cpp"}),
        "B_z_down", ""};
    // One of three switches that release the motors, each at a different moment: this one after
    // manual moves, off_drv after a job, and CheckBox16 after each move.
    CheckBox off_dv_ru{on(PageControl1, PAGE_MANUAL,
                          {"the motors released after each manual move",
                           "app/manual_control.cpp, app/keyboard_jog.cpp"}),
                       "off_dv_ru", "отключение двигателей", true};
    // Button5..Button7 each zero a single axis, while Button8 takes all three coordinates at once
    // from its edits.
    Button Button5{on(PageControl1, PAGE_MANUAL,
                      {"X set to 0 where the tool stands", "app/manual_control.cpp"}),
                   "Button5", ">0<"};
    Button Button6{on(PageControl1, PAGE_MANUAL,
                      {"Y set to 0 where the tool stands", "app/manual_control.cpp"}),
                   "Button6", ">0<"};
    Button Button7{on(PageControl1, PAGE_MANUAL,
                      {"Z set to 0 where the tool stands", "app/manual_control.cpp"}),
                   "Button7", ">0<"};
    Edit E_gcode_line{on(PageControl1, PAGE_MANUAL,
                         {"one G-code block typed and run with Enter",
                          "app/gcode_line.cpp, app/keyboard_jog.cpp, app/wiring.cpp"}),
                      "E_gcode_line", "", "Кадр G-кода"};

    // Tab "По программе".
    ComboBox Programs{on(PageControl1, PAGE_PROGRAM,
                         {"the kind of job: drawing or drilling",
                          "app/job_file_choice.cpp, app/job_kinds.cpp, core/config.cpp"}),
                      "Programs",
                      {"Рисование", "сверление", ""},
                      "<выбери>"};
    // The four speed edits split the motion by axis and purpose: X-Y at work, X-Y in travel, Z
    // down and Z up. All start at 2 mm/s, which at the initial 400 steps per mm is 800 steps a
    // second.
    Edit e_sped{
        on(PageControl1, PAGE_PROGRAM, {"the work speed in X and Y, mm/s", "core/config.cpp"}),
        "e_sped", "2", "скор. X-Y, рабочая"};
    Edit e_sped2{
        on(PageControl1, PAGE_PROGRAM, {"the travel speed in X and Y, mm/s", "core/config.cpp"}),
        "e_sped2", "2", "скор. X-Y, ускоренная"};
    Edit e_sped_dow{
        on(PageControl1, PAGE_PROGRAM, {"the Z speed down into the work, mm/s", "core/config.cpp"}),
        "e_sped_dow", "2", "скорость Z, рабочая"};
    Edit e_sped_up{on(PageControl1, PAGE_PROGRAM,
                      {"the Z speed up and of the travel height, mm/s",
                       "core/config.cpp, app/job_buttons.cpp"}),
                   "e_sped_up", "2", "скорость Z, ускоренная"};
    // Shares its tab with the hole depth e_glubs, but serves both kinds of job: it is the height
    // for travel between strokes as well as between holes.
    Edit e_pero{on(PageControl1, PAGE_PROGRAM,
                   {"the travel height: the Z of the tool between strokes and holes",
                    "core/config.cpp, app/job_buttons.cpp"}),
                "e_pero", "1", "Z холостое"};
    // Label17, e_glubs and Label26 form one group of caption, value and unit. The constructor
    // hides all three, so code that shows the depth for drilling has to show them together.
    Label Label17{on(PageControl1, PAGE_PROGRAM,
                     {"the hole depth's caption, shown for drilling", "app/job_file_choice.cpp"}),
                  "Label17", "глуб. отв."};
    // Hiding the edit leaves its text alone, so it still holds its starting depth of 1 while a
    // drawing job is chosen.
    Edit e_glubs{on(PageControl1, PAGE_PROGRAM,
                    {"the hole depth", "app/job_buttons.cpp, jobs/drill_job.cpp"}),
                 "e_glubs", "1", "глуб. отв."};
    Label Label26{on(PageControl1, PAGE_PROGRAM,
                     {"the hole depth's unit, shown for drilling", "app/job_file_choice.cpp"}),
                  "Label26", "мм"};
    Button SpeedButton1{on(PageControl1, PAGE_PROGRAM,
                           {"the job edits loaded from rez.ini", "app/job_edits_file.cpp"}),
                        "SpeedButton1", ""};
    Button SpeedButton2{on(PageControl1, PAGE_PROGRAM,
                           {"the job edits saved to rez.ini", "app/job_edits_file.cpp"}),
                        "SpeedButton2", ""};
    // Nested inside the program tab, so a control on one of its pages can be seen only while
    // PAGE_PROGRAM is active in PageControl1 and its own page is active here. It has to stay above
    // the controls of its pages, which pass it to on() while they are being constructed.
    PageControl PageControl2{
        on(PageControl1, PAGE_PROGRAM,
           {"the job file's tabs: a DXF drawing, a Gerber or drill file, or a G-code program",
            "app/job_kinds.cpp"}),
        "PageControl2",
        {"AutoCAD DXF", "Gerber RS274-GBR", "G-code"}};
    // Works at once and by hand, whereas CheckBox11 leaves the switching to the tool's height
    // during moves. Both start cleared.
    CheckBox CheckBox10{
        on(PageControl1, PAGE_PROGRAM,
           {"the spindle on now, by hand", "app/spindle_control.cpp, core/step_generator.cpp"}),
        "CheckBox10", "Вкл шпиндель сейчас", false};
    CheckBox CheckBox11{on(PageControl1, PAGE_PROGRAM,
                           {"the spindle on and off with the tool's height",
                            "app/spindle_control.cpp, core/moves.cpp"}),
                        "CheckBox11", "Авто вкл/выкл шпинделя", false};
    CheckBox CB_vozvrat{on(PageControl1, PAGE_PROGRAM,
                           {"back to 0,0 after a job", "app/job_buttons.cpp, jobs/drill_job.cpp"}),
                        "CB_vozvrat", "возврат в 0,0", true};
    CheckBox off_drv{
        on(PageControl1, PAGE_PROGRAM, {"the motors released after a job", "app/job_buttons.cpp"}),
        "off_drv", "откл. двигателей после ", true};
    // Both start buttons are constructed here but hidden by the constructor, so neither job can be
    // started from the form until a choice of job makes its button visible.
    Button B_drill{on(PageControl1, PAGE_PROGRAM,
                      {"starts the drilling job", "app/job_buttons.cpp, app/job_preflight.cpp"}),
                   "B_drill", "Сверлить"};
    Button B_risov{on(PageControl1, PAGE_PROGRAM,
                      {"starts the drawing job", "app/job_buttons.cpp, app/job_preflight.cpp"}),
                   "B_risov", "Рисовать"};

    // Page "AutoCAD DXF".
    Edit name_files{on(PageControl2, PAGE_DXF,
                       {"the DXF file of the jobs",
                        "app/job_kind_table.cpp, jobs/plot_job.cpp, jobs/drill_job.cpp"}),
                    "name_files", "d:\\step\\dxf\\1.dxf"};
    Button change_name{
        on(PageControl2, PAGE_DXF, {"chooses the DXF file", "app/job_file_choice.cpp"}),
        "change_name", ""};
    CheckBox CB_holost{on(PageControl2, PAGE_DXF,
                          {"the travel moves drawn in the DXF preview", "app/job_previews.cpp"}),
                       "CB_holost", "холстые перем.", false};
    Button Call_V_render{
        on(PageControl2, PAGE_DXF, {"the DXF file's preview", "app/job_previews.cpp"}),
        "Call_V_render", "Просмотр"};
    // Without it the job takes its heights from the Z edits of the program tab; with it the
    // drawing's own Z counts, so the setting changes what the same file does on the machine.
    CheckBox CB_3d_dxf{on(PageControl2, PAGE_DXF,
                          {"the drawing job follows the drawing's Z", "app/job_kind_table.cpp"}),
                       "CB_3d_dxf", "3D DXF !!!", false};
    Button B_optim{on(PageControl2, PAGE_DXF,
                      {"the drawing's entities reordered for less travel, into a new file",
                       "app/optimiser_handler.cpp"}),
                   "B_optim", "оптимизация"};
    CheckBox CB_two_opt{
        on(PageControl2, PAGE_DXF,
           {"the optimiser's order shortened further by 2-opt moves", "app/optimiser_handler.cpp"}),
        "CB_two_opt", "доводка 2-opt", false};
    // With the initial 2, a coordinate of 1.2345 becomes 1.23. One unit of the last place is then
    // 0.01 mm, or 4 steps at the initial 400 steps per mm.
    Edit MaskEdit1{
        on(PageControl2, PAGE_DXF,
           {"the decimal places the DXF jobs round every number to", "jobs/job_rounding.cpp"}),
        "MaskEdit1", "2", "знаков после запятой"};

    // Page "Gerber RS274-GBR".
    Edit Edit15{
        on(PageControl2, PAGE_GERBER,
           {"the Gerber or drill file of the jobs", "app/job_kind_table.cpp, jobs/gerber_job.cpp"}),
        "Edit15", "Файл"};
    Button BitBtn2{on(PageControl2, PAGE_GERBER,
                      {"chooses the Gerber or drill file", "app/job_file_choice.h"}),
                   "BitBtn2", ""};
    StringGrid StringGrid1{
        on(PageControl2, PAGE_GERBER, {"the Gerber file's apertures", "app/aperture_loading.cpp"}),
        "StringGrid1", 4, 50};
    // The number counts tenths although the caption speaks of mm: the initial 05 is five tenths, a
    // marker of 0.5 mm.
    Edit d_mark{on(PageControl2, PAGE_GERBER,
                   {"the marker's diameter that draws a Gerber file, tenths of a mm",
                    "jobs/gerber_machine_sink.cpp"}),
                "d_mark", "05", "Диаметр маркера, мм"};
    CheckBox CheckBox15{on(PageControl2, PAGE_GERBER,
                           {"a stop with the continue question at each change of aperture",
                            "jobs/gerber_machine_sink.cpp"}),
                        "CheckBox15", "стоп при смене аппертуры (GBR)", false};
    CheckBox CheckBox14{
        on(PageControl2, PAGE_GERBER,
           {"the travel moves drawn in the Gerber preview", "app/job_previews.cpp"}),
        "CheckBox14", "холостые перемещ", false};
    Button Button10{on(PageControl2, PAGE_GERBER,
                       {"the Gerber or drill file's preview", "app/job_previews.cpp"}),
                    "Button10", "Просмотр"};
    // The choice scales every drill coordinate by ten: 1500 is 15 mm in hundredths and 1.5 mm in
    // thousandths. A wrong setting keeps the pattern's shape but not its size.
    CheckBox CheckBox17{
        on(PageControl2, PAGE_GERBER,
           {"drill coordinates in thousandths of a mm instead of hundredths", "app/wiring.cpp"}),
        "CheckBox17", "Exellon 3.3", false};

    // Page "G-code".
    Edit name_gcode{on(PageControl2, PAGE_GCODE,
                       {"the G-code program of the jobs",
                        "app/job_kind_table.cpp, core/config.cpp, jobs/gcode_job.cpp"}),
                    "name_gcode", ""};
    Button B_gcode_file{
        on(PageControl2, PAGE_GCODE, {"chooses the G-code program", "app/wiring.cpp"}),
        "B_gcode_file", ""};
    // A smaller value brings the chords closer to the arc at the price of more of them. The
    // initial text has a decimal point while Edit9..Edit14 start with a decimal comma, so code
    // that reads the edits meets both separators.
    Edit E_gcode_chord{on(PageControl2, PAGE_GCODE,
                          {"how far the chords of a G-code arc may lie from it, in mm",
                           "jobs/gcode_job.cpp, core/config.cpp"}),
                       "E_gcode_chord", "0.01", "точность дуг"};
    Button B_gcode_view{on(PageControl2, PAGE_GCODE,
                           {"the G-code program's preview: feeds red, rapids grey, the table",
                            "app/job_previews.cpp"}),
                        "B_gcode_view", "Просмотр"};

    // Tab "Настройка".
    ComboBox ComboBox1{on(PageControl1, PAGE_SETTINGS,
                          {"the parallel port the machine hangs on, by its base address",
                           "core/startup.cpp, core/step_generator.cpp, core/saved_port.cpp"}),
                       "ComboBox1",
                       {},
                       "<...>"};
    // These three turn millimetres into steps. At 400 one step is 0.0025 mm, which is why a
    // position needs the four decimals that the status bar starts with.
    Edit Edit1{on(PageControl1, PAGE_SETTINGS, {"the steps per mm of X", "core/config.cpp"}),
               "Edit1", "400", "Передаточное отношение (шагов на мм), X"};
    Edit Edit2{on(PageControl1, PAGE_SETTINGS, {"the steps per mm of Y", "core/config.cpp"}),
               "Edit2", "400", "Передаточное отношение (шагов на мм), Y"};
    Edit Edit3{on(PageControl1, PAGE_SETTINGS, {"the steps per mm of Z", "core/config.cpp"}),
               "Edit3", "400", "Передаточное отношение (шагов на мм), Z"};
    // With the initial 400 steps per mm, the 150 mm of X and Y come to 60000 steps each and the 50
    // mm of Z to 20000. The limits are kept in mm, so they stay right when the steps per mm
    // change.
    Edit Edit6{on(PageControl1, PAGE_SETTINGS, {"the table's travel in X, mm", "core/config.cpp"}),
               "Edit6", "150", "Пределы перемещений по осям мм, X"};
    Edit Edit7{on(PageControl1, PAGE_SETTINGS, {"the table's travel in Y, mm", "core/config.cpp"}),
               "Edit7", "150", "Пределы перемещений по осям мм, Y"};
    Edit Edit8{on(PageControl1, PAGE_SETTINGS, {"the table's travel in Z, mm", "core/config.cpp"}),
               "Edit8", "50", "Пределы перемещений по осям мм, Z"};
    // The initial 0 means that no backlash is to be made up for on this axis.
    Edit ly_x{on(PageControl1, PAGE_SETTINGS, {"the backlash of X, mm", "core/config.cpp"}), "ly_x",
              "0", "Коррекция люфтов, мм, X"};
    Edit ly_y{on(PageControl1, PAGE_SETTINGS, {"the backlash of Y, mm", "core/config.cpp"}), "ly_y",
              "0", "Коррекция люфтов, мм, Y"};
    Edit ly_z{on(PageControl1, PAGE_SETTINGS, {"the backlash of Z, mm", "core/config.cpp"}), "ly_z",
              "0", "Коррекция люфтов, мм, Z"};
    // The start speed, acceleration and maximum speed of one axis belong together: a ramp begins
    // at the first, grows by the second and ends at the third. Each axis has its own set, so a
    // slow Z need not hold back X and Y.
    Edit vstart_x{on(PageControl1, PAGE_SETTINGS,
                     {"the start speed of X, mm/s (starts and stops unramped)", "core/config.cpp"}),
                  "vstart_x", "2", "Разгон и торможение, начальная скорость, мм/с, X"};
    Edit vstart_y{on(PageControl1, PAGE_SETTINGS,
                     {"the start speed of Y, mm/s (starts and stops unramped)", "core/config.cpp"}),
                  "vstart_y", "2", "Разгон и торможение, начальная скорость, мм/с, Y"};
    Edit vstart_z{on(PageControl1, PAGE_SETTINGS,
                     {"the start speed of Z, mm/s (starts and stops unramped)", "core/config.cpp"}),
                  "vstart_z", "2", "Разгон и торможение, начальная скорость, мм/с, Z"};
    // Zero is a setting of its own and not an error: it switches ramps off for the axis. All three
    // accelerations start that way, so motion is unramped until the operator enters a value.
    Edit acc_x{on(PageControl1, PAGE_SETTINGS,
                  {"the acceleration of X, mm/s² (0: constant-speed motion)", "core/config.cpp"}),
               "acc_x", "0", "Разгон и торможение, ускорение, мм/с², X"};
    Edit acc_y{on(PageControl1, PAGE_SETTINGS,
                  {"the acceleration of Y, mm/s² (0: constant-speed motion)", "core/config.cpp"}),
               "acc_y", "0", "Разгон и торможение, ускорение, мм/с², Y"};
    Edit acc_z{on(PageControl1, PAGE_SETTINGS,
                  {"the acceleration of Z, mm/s² (0: constant-speed motion)", "core/config.cpp"}),
               "acc_z", "0", "Разгон и торможение, ускорение, мм/с², Z"};
    // Starts at 20 mm/s, ten times the initial start speed, which leaves room for a ramp once an
    // acceleration is set. At 400 steps per mm this is 8000 steps a second.
    Edit vmax_x{
        on(PageControl1, PAGE_SETTINGS, {"the maximum speed of X, mm/s", "core/config.cpp"}),
        "vmax_x", "20", "Разгон и торможение, максимальная скорость, мм/с, X"};
    Edit vmax_y{
        on(PageControl1, PAGE_SETTINGS, {"the maximum speed of Y, mm/s", "core/config.cpp"}),
        "vmax_y", "20", "Разгон и торможение, максимальная скорость, мм/с, Y"};
    Edit vmax_z{
        on(PageControl1, PAGE_SETTINGS, {"the maximum speed of Z, mm/s", "core/config.cpp"}),
        "vmax_z", "20", "Разгон и торможение, максимальная скорость, мм/с, Z"};
    // Changes what the port's data bits mean to the hardware, so it has to match the drivers that
    // are connected.
    CheckBox CheckBox20{on(PageControl1, PAGE_SETTINGS,
                           {"Step/Dir drivers instead of phase drivers",
                            "core/step_generator.cpp, app/simulated_wiring.cpp"}),
                        "CheckBox20", "контроллер Step/Dir", false};
    // Cleared at the start, so steps are made without a look at the switches until the operator
    // ticks it. Homing with Button2 is the motion that ends on a switch.
    CheckBox CheckBox18{on(PageControl1, PAGE_SETTINGS,
                           {"the limit switches tested before each step",
                            "core/motion_executor.cpp, app/manual_control.cpp"}),
                        "CheckBox18", "проверка конечников", false};
    // Applies to phase drivers only; with CheckBox20 ticked, the drivers take step and direction
    // signals instead of phases.
    CheckBox CheckBox12{on(PageControl1, PAGE_SETTINGS,
                           {"full steps instead of half steps on the phase drivers",
                            "app/step_mode.cpp, core/motion_executor.cpp"}),
                        "CheckBox12", "Режим полного шага", false};
    // Checks a position against the sizes in Edit6..Edit8, which makes it a check by calculation,
    // apart from the switches of CheckBox18. It is the one of the two that starts ticked.
    CheckBox CheckBox19{on(PageControl1, PAGE_SETTINGS,
                           {"the table's size watched: the out-of-table question",
                            "app/work_table.cpp, app/estimate.cpp"}),
                        "CheckBox19", "отслеживать габариты стола", true};
    CheckBox CheckBox16{
        on(PageControl1, PAGE_SETTINGS, {"the motors released after each move", "core/moves.cpp"}),
        "CheckBox16", "откл. ШД при движении", false};
    CheckBox CheckBox9{
        on(PageControl1, PAGE_SETTINGS, {"the work table window shown", "app/work_table.cpp"}),
        "CheckBox9", "Виртуальный стол", false};
    Button Button9{on(PageControl1, PAGE_SETTINGS,
                      {"the settings taken and saved to cfg.ini (save_cfg)", "app/wiring.cpp"}),
                   "Button9", "Применить/сохранить"};
    // "состояние порта LPT": Gauge2..Gauge9 are data bits 0..7.
    Label Label23{on(PageControl1, PAGE_SETTINGS,
                     {"the chosen port's data register, as a number", "app/port_panel.cpp"}),
                  "Label23", "0"};
    // The gauges are numbered one higher than the position of their bit counted from one, because
    // Gauge1 is the progress gauge: bit 0 is Gauge2 and bit 7 is Gauge9. With only those two bits
    // set, Label23 would read 1 + 128 = 129.
    Gauge Gauge2{
        on(PageControl1, PAGE_SETTINGS, {"data bit 0 of the chosen port", "app/port_panel.h"}),
        "Gauge2"};
    Gauge Gauge3{
        on(PageControl1, PAGE_SETTINGS, {"data bit 1 of the chosen port", "app/port_panel.h"}),
        "Gauge3"};
    Gauge Gauge4{
        on(PageControl1, PAGE_SETTINGS, {"data bit 2 of the chosen port", "app/port_panel.h"}),
        "Gauge4"};
    Gauge Gauge5{
        on(PageControl1, PAGE_SETTINGS, {"data bit 3 of the chosen port", "app/port_panel.h"}),
        "Gauge5"};
    Gauge Gauge6{
        on(PageControl1, PAGE_SETTINGS, {"data bit 4 of the chosen port", "app/port_panel.h"}),
        "Gauge6"};
    Gauge Gauge7{
        on(PageControl1, PAGE_SETTINGS, {"data bit 5 of the chosen port", "app/port_panel.h"}),
        "Gauge7"};
    Gauge Gauge8{
        on(PageControl1, PAGE_SETTINGS, {"data bit 6 of the chosen port", "app/port_panel.h"}),
        "Gauge8"};
    Gauge Gauge9{
        on(PageControl1, PAGE_SETTINGS, {"data bit 7 of the chosen port", "app/port_panel.h"}),
        "Gauge9"};
    // Allows 50 to 5000 and starts at 500, the same interval that Timer1 starts with. Change both
    // initial values together, or the edit would show an interval that the timer doesn't have.
    SpinEdit SpinEdit1{on(PageControl1, PAGE_SETTINGS,
                          {"the port display's poll interval, ms", "app/port_panel.cpp"}),
                       "SpinEdit1", 50, 5000, 500};
    // "Проверка порта LPT": CheckBox1..CheckBox8 are data bits 0..7.
    CheckBox CheckBox1{
        on(PageControl1, PAGE_SETTINGS, {"data bit 0 of the byte to send", "app/port_panel.h"}),
        "CheckBox1", "", false};
    CheckBox CheckBox2{
        on(PageControl1, PAGE_SETTINGS, {"data bit 1 of the byte to send", "app/port_panel.h"}),
        "CheckBox2", "", false};
    CheckBox CheckBox3{
        on(PageControl1, PAGE_SETTINGS, {"data bit 2 of the byte to send", "app/port_panel.h"}),
        "CheckBox3", "", false};
    CheckBox CheckBox4{
        on(PageControl1, PAGE_SETTINGS, {"data bit 3 of the byte to send", "app/port_panel.h"}),
        "CheckBox4", "", false};
    CheckBox CheckBox5{
        on(PageControl1, PAGE_SETTINGS, {"data bit 4 of the byte to send", "app/port_panel.h"}),
        "CheckBox5", "", false};
    CheckBox CheckBox6{
        on(PageControl1, PAGE_SETTINGS, {"data bit 5 of the byte to send", "app/port_panel.h"}),
        "CheckBox6", "", false};
    CheckBox CheckBox7{
        on(PageControl1, PAGE_SETTINGS, {"data bit 6 of the byte to send", "app/port_panel.h"}),
        "CheckBox7", "", false};
    CheckBox CheckBox8{
        on(PageControl1, PAGE_SETTINGS, {"data bit 7 of the byte to send", "app/port_panel.h"}),
        "CheckBox8", "", false};
    // The boxes add up as binary digits: CheckBox1 and CheckBox4 ticked give 1 + 8 = 9, and all
    // eight give 255. The initial 0 agrees with eight cleared boxes.
    Label Label35{on(PageControl1, PAGE_SETTINGS,
                     {"the byte of CheckBox1..CheckBox8, as a number", "app/port_panel.cpp"}),
                  "Label35", "0"};
    // The byte goes to the register that also drives the motors, so a pattern sent from here
    // reaches whatever is connected to the port.
    Button Button4{
        on(PageControl1, PAGE_SETTINGS,
           {"the byte of CheckBox1..CheckBox8 written to the data register", "app/port_panel.cpp"}),
        "Button4", "передать в lpt"};

    // Timers.
    Timer Timer1{on_window({"the port display's poll", "app/port_panel.cpp"}), "Timer1", 500};
    // An interval of 333 ms refreshes the display about three times a second, independently of the
    // port display's poll on Timer1.
    Timer Timer4{on_window({"the refresh: the position display, the trace, the previews' estimates",
                            "app/work_table.cpp, app/job_previews.h"}),
                 "Timer4", 333};

    // The name of the control that has the input focus, empty for none.
    std::string focused;

    // Picks from a table of pointers to this object's own gauges, so a copied form answers with
    // its own. The index isn't checked, and a bit outside 0..7 reads past the table.
    Gauge& port_gauge(int bit);         // Gauge2 + bit, bit 0..7
    // Looks up the box as port_gauge does, with the same range of bits, but the numbers are
    // shifted by one instead of two: bit 0 is CheckBox1 and bit 7 is CheckBox8.
    CheckBox& test_check_box(int bit);  // CheckBox1 + bit, bit 0..7
};

// The continue window F_stop: not modal; L_stop carries the answer.
struct ContinueForm : Form {
    Label Label1{on_window({"the question asked", "core/moves.cpp, core/question.cpp"}), "Label1",
                 "Продолжить?"};
    // The answer travels as text in a control because the window isn't modal and so has no result
    // to return. An answer left here would be found by the next question, so it must be cleared
    // once it is taken.
    Label L_stop{on_window({"the answer, \"yes\" or \"no\", until the question takes it",
                            "core/moves.cpp, core/question.cpp"}),
                 "L_stop", ""};
    Button Button1{on_window({"answers yes", "app/wiring.cpp"}), "Button1", "ДА"};
    Button Button2{on_window({"answers no", "app/wiring.cpp"}), "Button2", "НЕТ"};
    int width = 160;
    bool visible = false;
    // How many continue questions wait for their answer.
    int waiting = 0;
};

// The preview window Form2 (its picture lives with the preview drawing).
struct PreviewForm {
    // This struct isn't derived from Form and has no controls, which is why Forms::listed() leaves
    // the window out. Its fields have to be copied or reset separately by code that handles all
    // the windows.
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
    // Runs after the initialisers below and hides Label3, so the count of lost steps stays out of
    // sight until something shows it.
    WorkTableForm();

    bool visible = true;
    // Shares its name with the manual speed slider of MainForm. The zoom runs from 20 to 100 and
    // starts at 50, which Label2's initial text repeats.
    TrackBar TrackBar1{on_window({"the work table picture's zoom, %", "app/work_table.cpp"}),
                       "TrackBar1", 20, 100, 50};
    Label Label2{on_window({"the zoom", "app/work_table.cpp"}), "Label2", "50% "};
    Button Button2{on_window({"the trace cleared", "app/work_table.cpp"}), "Button2", "очистить"};
    Label Label3{on_window({"the steps the simulated motors lost, while they are modelled",
                            "app/work_table.cpp"}),
                 "Label3", ""};
    // The scroll box's extent: the image's own 2000 pixels until the zoom slider first sets it.
    int scroll_range = 2000;
};

// A window that lists its controls, and its name.
struct ListedForm {
    // Views a string literal in listed(), so it stays valid for the whole run; a name built at run
    // time would have to outlive the entry.
    std::string_view window;
    // Points into the Forms object without owning it, and is valid only as long as that object
    // lives.
    Form* form;
};

// The four windows, created at start-up in this order.
struct Forms {
    // The windows are members and not pointers, so they share one lifetime and are destroyed in
    // the reverse order.
    MainForm Form1;
    ContinueForm F_stop;
    PreviewForm Form2;
    WorkTableForm Rab_stol;

    // The windows that list their controls, in the order above: whatever goes through every
    // control (the estimate's copy of the forms, the glossary) goes through these.
    std::array<ListedForm, 3> listed() {
        // The outer braces are the std::array, the next its inner array, and the innermost one
        // entry each. The pointers belong to the object the call is made on, so a copy of Forms
        // needs its own call. A new window derived from Form needs an entry here and a larger
        // array size, or walks over the controls will miss it.
        return {{{"Form1", &Form1}, {"F_stop", &F_stop}, {"Rab_stol", &Rab_stol}}};
    }
};

}  // namespace mirtak
