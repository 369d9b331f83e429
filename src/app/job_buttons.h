#pragma once

#include "app/app.h"

namespace mirtak {

// "Рисовать": the Gerber job on the "Gerber RS274-GBR" tab, else the 3D job or the plotting job;
// then the closing steps (return to 0,0, stop_flag cleared, motors off) and job_running cleared.
// A job that STOP ended raises its tool to the travel height first and returns nowhere.
// An error ends the job where it was raised: the closing steps are skipped, the spindle is
// switched off, job_running is cleared and the error goes on to the handler's guard. A click that
// arrives while a job runs (through the event pump of its moves) does nothing. A file that is not
// there is told at once ("такого файла не существует") and nothing moves.
void B_risovClick(App& app);

// "Сверлить": the drill run of a drill file on the "Gerber RS274-GBR" tab, else the DXF drilling
// job; the same closing steps and the same error and nesting rules.
void B_drillClick(App& app);

}  // namespace mirtak
