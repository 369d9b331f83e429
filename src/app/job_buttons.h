#pragma once

#include "app/app.h"

namespace mirtak {

// "Рисовать": the drawing kind of job of the file page shown (app/job_kinds.h: the Gerber job on
// the "Gerber RS274-GBR" tab, else the 3D job or the plotting job, as "3D DXF !!!" says); then the
// closing steps (return to 0,0, stop_flag cleared, motors off) and job_running cleared.
// A job that STOP ended raises its tool to the travel height first (where Z can rise) and
// returns nowhere; one that a SIGTSTP (Ctrl-Z) ended moves no more and leaves the spindle off.
// A limit switch that refuses a step of the job ends it as STOP does, and the motors are then
// released whatever off_drv says and the operator told which switch at which line of the file
// ("Сработал концевик max: задание остановлено, строка 13").
// An error ends the job where it was raised: the closing steps are skipped, the spindle is
// switched off, job_running is cleared and the error goes on to the handler's guard. A click that
// arrives while a job runs (through the event pump of its moves) does nothing. A file that is not
// there is told at once ("такого файла не существует") and nothing moves. On a page with no kind of
// job for the button the click does nothing.
void B_risovClick(App& app);

// "Сверлить": the hole depth, the travel height and the Z speed up read, the tool raised, then the
// drilling kind of job of the page shown (the drill run of a drill file on the "Gerber RS274-GBR"
// tab, else the DXF drilling job); the same closing steps and the same error and nesting rules.
void B_drillClick(App& app);

}  // namespace mirtak
