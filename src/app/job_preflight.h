#pragma once

#include "app/app.h"
#include "app/job_estimate.h"

namespace mirtak {

// "Рисовать" and "Сверлить" as their buttons start them, with the checks App::job_checks asks
// for. In the window the job is estimated first, or the preview's estimate taken when it was
// counted from the same settings, position and files; the interface stays live while it is
// counted. A job whose motion leaves the table asks before any step ("Выход за пределы стола:
// строка 18, X=412,5", "Продолжить?"): "НЕТ", or a STOP or the program's end while the estimate is
// counted, starts nothing. While the job runs its steps are counted for the progress
// (show_job_progress), which is cleared at its end. The console asks the same question, its
// estimate counted in place without pumping the events, and shows no progress.
void start_job(App& app, EstimatedJob job);

}  // namespace mirtak
