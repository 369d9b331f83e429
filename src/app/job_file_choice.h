#pragma once

#include <string>

#include "app/app.h"

namespace mirtak {

// The kind of program: "Рисование" shows "Рисовать", "сверление" shows "Сверлить" with the hole
// depth; the empty item changes nothing.
void ProgramsChange(MainForm& f);

// The file buttons of the file pages (change_name, BitBtn2): the file-open dialog with the filter
// of the page's kinds of job (app/job_kinds.h); the file taken as use_job_file says. On the Gerber
// tab the choice is refused while a job runs, since loading apertures would change the flashes of
// the running Gerber job. A file of today's programs that the jobs would read wrongly is offered
// for import (offer_import) and the imported file taken instead.
void change_nameClick(App& app);

// A file taken on a file page as change_nameClick takes the chosen one: the page's edit names it,
// the page takes it (the Gerber tab loads its apertures), the button of the kind of job that takes
// it for its own by its name is shown and the other hidden (on the Gerber tab "Рисовать" for a
// Gerber file, "Сверлить" for a drill file), and the page previews it.
void use_job_file(App& app, const JobPage& page, const std::string& path);

// A file given to the program to open (a file manager's "open with"): the file page that imports
// its kind, as the importer tells it from the file's first bytes (a drawing the DXF tab, a Gerber
// or drill file the Gerber tab), is shown on "По программе", and the file taken there as a chosen
// one, offered for import where the jobs would read it wrongly. A file that does not open, or
// whose kind no page takes, is refused in a message and nothing changes.
void open_given_file(App& app, const std::string& path);

// The files named on the file pages (name_files, Edit15) imported, without a question, where they
// need it, and taken as chosen files (the console's --import).
void import_file_settings(App& app);

}  // namespace mirtak
