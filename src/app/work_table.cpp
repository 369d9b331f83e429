/*
 * Keeps two pictures of the tool's path in step: a fixed-scale bitmap that stores grid and trace,
 * and a window image at the slider's zoom. A refresh draws the newest segment on both, from where
 * each pen was left to the tool, so code that draws something else must put the pens back at the
 * tool. Zoom changes rebuild the image from the bitmap, which therefore has to be created first
 * and hold the whole trace. The refresh also updates the position texts and asks whether to go on
 * once the tool is off the table.
 */
#include "app/work_table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/drawing_colours.h"
#include "app/sim_motors.h"
#include "app/status_texts.h"
#include "core/moves.h"
#include "core/step_count.h"
#include "core/step_generator.h"
#include "port/simulated_machine.h"

namespace mirtak {

namespace {

// Nearest pixel, halves to even; a wild position is held far outside the picture instead of
// overflowing the pixel type.
int to_pixel(long double v) {
    constexpr long double limit = 1e6L;
    // NaN is caught first, since clamp would pass it through and its conversion to int is
    // undefined.
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int>(round_whole(std::clamp(v, -limit, limit)));
}

int pen_width_at(int width, double zoom) {
    return to_pixel(static_cast<long double>(width) * zoom);
}

double round7(double v) {
    return static_cast<double>(round_whole(static_cast<long double>(v) * 1e7L) / 1e7L);
}

}  // namespace

WorkTable::WorkTable(Machine& m) : m_(m) {
    image_.create(BITMAP_SIZE, BITMAP_SIZE);
    // The window's pen starts at the machine origin, so the first trace segment starts there.
    image_.move_to(tool_on_image());
}

void WorkTable::create_bitmap() {
    table_bitmap_.create(BITMAP_SIZE, BITMAP_SIZE);
}

void WorkTable::clear_and_draw_grid() {
    table_bitmap_.fill_white();
    vert_setka();
}

double WorkTable::zoom() const {
    return m_.forms.Rab_stol.TrackBar1.position() / 100.0;
}

// Machine Y grows upward and pixel rows downward, hence the subtraction: at scale 5 the point (10,
// 20) mm lies at (50, 1900).
QPoint WorkTable::bitmap_point(double x, double y) const {
    const long double scale = m_.state.table_scale;
    return {to_pixel(scale * x), BITMAP_SIZE - to_pixel(scale * y)};
}

QPoint WorkTable::image_point(double x, double y) const {
    const long double scale = m_.state.table_scale;
    const long double z = zoom();
    // The flip is made before zooming and rounding comes last: the same point at zoom 0.5 lies at
    // (25, 950).
    return {to_pixel(scale * x * z), to_pixel((BITMAP_SIZE - scale * y) * z)};
}

QPoint WorkTable::tool_on_bitmap() const {
    return bitmap_point(m_.state.pos_x, m_.state.pos_y);
}

QPoint WorkTable::tool_on_image() const {
    return image_point(m_.state.pos_x, m_.state.pos_y);
}

void WorkTable::vert_setka() {
    const int step = 10 * m_.state.table_scale;
    table_bitmap_.set_pen(SILVER, 5);
    // A step of zero or less would keep the loops below from ever ending.
    if (step > 0) {
        for (int x = 0; x < BITMAP_SIZE; x += step) {
            table_bitmap_.move_to({x, 0});
            table_bitmap_.line_to({x, BITMAP_SIZE});
        }
        for (int y = 0; y < BITMAP_SIZE; y += step) {
            table_bitmap_.move_to({0, y});
            table_bitmap_.line_to({BITMAP_SIZE, y});
        }
    }
    const long double scale = m_.state.table_scale;
    const int right = to_pixel(m_.state.table_x * scale);
    const int top = BITMAP_SIZE - to_pixel(m_.state.table_y * scale);
    const QPoint outline[] = {
        {0, BITMAP_SIZE}, {0, top}, {right, top}, {right, BITMAP_SIZE}, {0, BITMAP_SIZE}};
    table_bitmap_.set_pen(BLUE, 7);
    table_bitmap_.polyline(outline, 5);
    // The grid and outline moved the pen; without this the next trace segment would start at the
    // table's corner.
    table_bitmap_.move_to(tool_on_bitmap());
}

void WorkTable::show_lost_steps() {
    const SimulatedMachine* sim =
        m_.port_connection ? m_.port_connection->simulated_machine() : nullptr;
    Label& label = m_.forms.Rab_stol.Label3;
    if (sim == nullptr || !sim->motor_modelled()) {
        label.set_visible(false);
        return;
    }
    label.set_caption("потеряно шагов: " + lost_steps_text(*sim));
    label.set_visible(true);
}

void WorkTable::zoom_pict() {
    // The slider's percentage divided by 100 is the factor, so 50 draws at half size.
    image_.draw_scaled(table_bitmap_.picture(), zoom());
    image_.move_to(tool_on_image());
}

void WorkTable::view_xyz() {
    MainForm& f = m_.form;
    MachineState& s = m_.state;
    for (int panel = 0; panel <= 2; ++panel) {
        f.StatusBar1.set_panel(panel, panel_paint_text(m_, panel));
    }
    for (int panel = 3; panel <= 6; ++panel) {
        const std::string text = panel_paint_text(m_, panel);
        f.StatusBar1.set_panel(panel, text.empty() ? " " : text);
    }
    m_.forms.Rab_stol.visible = f.CheckBox9.checked();
    show_lost_steps();

    // The segment starts at the previous refresh's height, so that decides between travel and
    // work. Rounding keeps step noise such as 1.99999999999 from falling below a travel height of
    // 2; a tool now at Z 0 counts as working.
    const bool travel = round7(s.trace_prev_z) >= s.travel_height && s.pos_z != 0;
    const QColor colour = travel ? GREY : RED;
    const int width = travel ? 3 : 5;
    table_bitmap_.set_pen(colour, width);
    image_.set_pen(colour, pen_width_at(width, zoom()));
    // After a restart both pens jump to the given point before drawing, so no line joins it to the
    // old position.
    if (s.trace_restart.pending) {
        table_bitmap_.move_to(bitmap_point(s.trace_restart.x, s.trace_restart.y));
        image_.move_to(image_point(s.trace_restart.x, s.trace_restart.y));
        s.trace_restart.pending = false;
    }
    table_bitmap_.line_to(tool_on_bitmap());
    image_.line_to(tool_on_image());

    // Asked once as the tool leaves the table: "ДА" stops the watching until the operator checks
    // the box again; after "НЕТ" the stopped tool stands outside, and the question waits until it
    // has come back onto the table.
    const bool outside = s.pos_x > s.table_x || s.pos_y > s.table_y;
    if (!outside) {
        outside_declined_ = false;
    } else if (f.CheckBox19.checked() && !outside_declined_) {
        if (go_stop(m_, "Выход за пределы, продолжить?")) {
            f.CheckBox19.set_checked(false);
        } else {
            outside_declined_ = true;
        }
    }
    // Stored last, because the next refresh needs this height as the start of its segment.
    s.trace_prev_z = s.pos_z;
}

void WorkTable::Timer4Timer() {
    if (!m_.state.stop_flag) {
        view_xyz();
    }
}

void WorkTable::TrackBar1Change() {
    WorkTableForm& w = m_.forms.Rab_stol;
    const int p = w.TrackBar1.position();
    // Cleared first, as a smaller zoom covers less of the image and would leave the old picture
    // around it.
    image_.fill_white();
    w.Label2.set_caption(std::to_string(p) + "%  ");
    zoom_pict();
    w.scroll_range = to_pixel(p * 2000.0L / 100);
}

void WorkTable::set_job_progress(const std::string& progress) {
    caption_ = progress.empty() ? kWorkTableTitle : kWorkTableTitle + std::string(" — ") + progress;
}

void WorkTable::Button2Click() {
    // Wipes the stored trace itself, not just the view, then redraws the grid and copies the
    // result to the window.
    table_bitmap_.fill_white();
    vert_setka();
    zoom_pict();
}

void WorkTable::FormClose() {
    m_.form.CheckBox9.set_checked(false);
    // Closing hides the window also when the box was already off (before the first refresh).
    m_.forms.Rab_stol.visible = false;
}

void WorkTable::CheckBox9Click() {
    if (!m_.form.CheckBox9.checked()) {
        m_.forms.Rab_stol.visible = false;
        return;
    }
    m_.forms.Rab_stol.visible = true;
    // The bitmap is not cleared, so the trace drawn while the window was hidden shows up again
    // under a fresh grid.
    vert_setka();
    zoom_pict();
}

void WorkTable::refresh_for_job() {
    image_.fill_white();
    zoom_pict();
}

void WorkTable::mark_hole() {
    table_bitmap_.set_pen(RED, 20);
    image_.set_pen(RED, pen_width_at(20, zoom()));
    // Draws from where the last segment left the pen, so the mark sits at the hole when the
    // refresh has already reached the tool. The image's pen is zoomed: 20 becomes 10 at 50 %.
    table_bitmap_.line_to(tool_on_bitmap());
    image_.line_to(tool_on_image());
}

}  // namespace mirtak
