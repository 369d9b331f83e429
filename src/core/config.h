#pragma once

#include <filesystem>

#include "core/machine.h"

namespace mirtak {

// cfg.ini, section "SOME" -> machine state, settings edits and check boxes; then mashtab_stola.
void load_cfg(Machine& m);

// "Применить/сохранить": settings edits and check boxes -> machine state and cfg.ini.
void save_cfg(Machine& m);

// table_scale from table_x and table_y.
void mashtab_stola(Machine& m);

// rez.ini's keys file_dxf, file_gbr, file_gcode and program -> name_files, Edit15, name_gcode and
// Programs (the item of that text, chosen with its change handler), at start-up; a key that is
// absent changes nothing.
void load_last_job_choice(Machine& m);
// The same four back into rez.ini, each only when it differs from what the file holds (or the
// form's initial value, for a key the file lacks); at the close.
void save_last_job_choice(Machine& m);

// rez.ini's job files (file_dxf, file_gbr, file_gcode) named by a path relative to `base` that is a
// file there made absolute against it, so that they name the same files from wherever the program
// starts; the other keys and a name with no file under `base` stay as they are. Throws FileError.
void anchor_job_files(const std::filesystem::path& rez, const std::filesystem::path& base);

// Job edits -> job parameters, at the start of a job.
void get_rejim(Machine& m);

// The manual speed from TrackBar1, mm/s (shown by load_cfg in Label46).
double speed_ru(const Machine& m);

}  // namespace mirtak
