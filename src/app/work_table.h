#pragma once

#include <QImage>
#include <QPoint>
#include <string>

#include "app/canvas.h"
#include "core/machine.h"

namespace mirtak {

inline constexpr const char* kWorkTableTitle = "Рабочий стол 2";

// The work table picture and the position display: `table_bitmap` (2000 x 2000 pixels, machine Y
// up, table_scale pixels per mm) that keeps the grid and the whole trace at one scale, and the
// work table window's image, which shows the bitmap at the window's zoom and gets each new trace
// segment drawn on it directly.
class WorkTable {
  public:
    static constexpr int BITMAP_SIZE = 2000;

    explicit WorkTable(Machine& m);

    // Start-up: create the bitmap, then fill it white and draw the grid.
    void create_bitmap();
    void clear_and_draw_grid();

    // The grid every 10 mm counted from the top edge, the table's blue outline, and the bitmap's
    // pen put at the tool.
    void vert_setka();
    // The bitmap copied into the window's image at the zoom; the image's pen put at the tool.
    void zoom_pict();
    // One refresh: status bar texts, the window's visibility, the trace segment on both
    // pictures, the table-limit question.
    void view_xyz();

    // Handlers: Timer4 of the main window; the work table window's zoom slider, its "очистить"
    // button and its closing; "Виртуальный стол" of the main window.
    void Timer4Timer();
    void TrackBar1Change();
    void Button2Click();
    void FormClose();
    void CheckBox9Click();

    // For the jobs: an empty (white) window image with the bitmap copied in again, before a job;
    // and the mark of a drilled hole at the tool on both pictures.
    void refresh_for_job();
    void mark_hole();

    // The work table window's caption: its title, and the running job's progress after it while
    // there is one ("Рабочий стол 2 — Прошло 1 мин 5 с, осталось 11 мин 25 с, 9 %").
    void set_job_progress(const std::string& progress);
    const std::string& caption() const { return caption_; }

    double zoom() const;
    // Where the machine point (x, y) mm lies on the bitmap and on the window's image.
    QPoint bitmap_point(double x, double y) const;
    QPoint image_point(double x, double y) const;

    const Canvas& table_bitmap() const { return table_bitmap_; }
    const Canvas& image() const { return image_; }
    Canvas& image() { return image_; }

  private:
    // The steps the simulated motors lost, on the window's tool bar while they are modelled.
    void show_lost_steps();
    QPoint tool_on_bitmap() const;
    QPoint tool_on_image() const;

    Machine& m_;
    Canvas table_bitmap_;
    Canvas image_;
    std::string caption_ = kWorkTableTitle;
    // "НЕТ" was the answer to the out-of-table question, and the tool has not been back since.
    bool outside_declined_ = false;
};

}  // namespace mirtak
