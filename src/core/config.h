#pragma once

#include "core/machine.h"

namespace mirtak {

// cfg.ini, section "SOME" -> machine state, settings edits and check boxes; then mashtab_stola.
void load_cfg(Machine& m);

// "Применить/сохранить": settings edits and check boxes -> machine state and cfg.ini.
void save_cfg(Machine& m);

// table_scale from table_x and table_y.
void mashtab_stola(Machine& m);

// rez.ini <-> job edits (the load and save buttons of the job tab).
void SpeedButton1Click(Machine& m);
void SpeedButton2Click(Machine& m);

// Job edits -> job parameters, at the start of a job.
void get_rejim(Machine& m);

// The manual speed from TrackBar1, mm/s (shown by load_cfg in Label46).
double speed_ru(const Machine& m);

}  // namespace mirtak
