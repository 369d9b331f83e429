#pragma once

#include <string>

#include "app/app.h"

namespace mirtak {

// The kind of program: "Рисование" shows "Рисовать", "сверление" shows "Сверлить" with the hole
// depth; the empty item changes nothing.
void ProgramsChange(MainForm& f);

// The file buttons of the two file tabs (change_name, BitBtn2): the file-open dialog with the tab's
// filter; on the DXF tab the file goes into name_files and is previewed; on the Gerber tab into
// Edit15, with its apertures loaded, the job button that fits the file's kind shown, and the Gerber
// preview. On the Gerber tab the choice is refused while a job runs, since loading apertures would
// change the flashes of the running Gerber job. A file of today's programs that the jobs would read
// wrongly is offered for import (offer_import) and the imported file taken instead.
void change_nameClick(App& app);

// A file taken on the DXF tab or the Gerber tab as change_nameClick takes the chosen one.
void use_job_file(App& app, const std::string& path, bool gerber_tab);

// The files named in name_files and Edit15 imported, without a question, where they need it, and
// taken as chosen files (the console's --import).
void import_file_settings(App& app);

}  // namespace mirtak
