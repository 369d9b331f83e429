#pragma once

#include "app/app.h"

namespace mirtak {

// The DXF preview of the file named in name_files: the missing-file message, or the preview
// window shown. The drawing itself comes with the preview window's picture.
void dxf_preview(Machine& m);

// The DXF tab's "Просмотр": dxf_preview, but nothing while a job runs.
void Call_V_renderClick(Machine& m);

// The Gerber tab's "Просмотр": the Gerber or drill preview of the file named in Edit15, by the
// file's ending. It runs the file twice through the interpreter in the preview mode, once at
// scale 1 to find how far the drawing reaches and once at the scale that fits it, so the
// interpreter is left as the jobs expect after a file choice (gbr_aperture at the file's last
// selected aperture). While a job runs it does nothing at all: the job shares the interpreter
// and must keep its run mode and state.
void Button10Click(App& app);

}  // namespace mirtak
