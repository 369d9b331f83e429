#pragma once

#include "app/app.h"

namespace mirtak {

// The DXF preview of the file named in name_files, drawn on the preview window's picture,
// recreated at the window's size and emptied first: the missing-file message, or the window shown
// with the drawing. Also what "холстые перем." does when toggled or when a key is pressed in it.
void dxf_preview(App& app);

// The DXF tab's "Просмотр": dxf_preview, but nothing while a job runs.
void Call_V_renderClick(App& app);

// The Gerber tab's "Просмотр", also run by the Gerber file choice and by "холостые перемещ": the
// Gerber or drill preview of the file named in Edit15, by the file's ending. It runs the file
// twice through the interpreter in the preview mode, once at scale 1 to find how far the drawing
// reaches and once, on the emptied picture with its grid, at the scale that fits it; the
// interpreter is left in that mode with gbr_aperture at the file's last selected aperture, as the
// jobs expect after a file choice. While a job runs it is refused and does nothing at all: the job
// shares the interpreter and must keep its run mode, state and apertures.
void Button10Click(App& app);

// The G-code page's preview of the program named in name_gcode, also run by its file choice, on
// the picture recreated at the window's size: the missing-file message, or the window shown with
// the program's feeds red and rapids grey over the work table, as the job would run it from where
// the tool stands. A line the system does not take ends the drawing there with the program's error
// (the file, the line and the word).
void gcode_preview(App& app);

// The G-code page's "Просмотр": gcode_preview, but nothing while a job runs.
void B_gcode_viewClick(App& app);

// Each preview also counts its job's estimate away from the interface thread; the refresh
// (Timer4) puts the newest one finished into the preview window's caption.
void show_preview_estimate(App& app);

}  // namespace mirtak
