#pragma once

#include "app/app.h"

namespace mirtak {

// The kind of program: "Рисование" shows "Рисовать", "сверление" shows "Сверлить" with the hole
// depth; the empty item changes nothing.
void ProgramsChange(MainForm& f);

// The file buttons of the two file tabs: the file-open dialog with the tab's filter; on the DXF
// tab the file goes into name_files and is previewed; on the Gerber tab into Edit15, with its
// apertures loaded, the job button that fits the file's kind shown, and the Gerber preview. On
// the Gerber tab the choice is refused while a job runs, since loading apertures would change
// the flashes of the running Gerber job.
void change_nameClick(App& app);

}  // namespace mirtak
