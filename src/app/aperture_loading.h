#pragma once

#include "app/app.h"
#include "job_readers/read_status.h"

namespace mirtak {

// Loads the "%ADD" definitions of the file Edit15 names into the interpreter's table and the
// aperture grid. A missing file clears the grid and loads nothing; its message is the caller's.
ReadStatus load_apertures(App& app);

// The same, before a Gerber job or preview, unless the table comes from that very file as it
// stands now: a path typed into the edit runs with its own apertures, and a file already loaded
// is not read once more.
void load_apertures_if_changed(App& app);

}  // namespace mirtak
