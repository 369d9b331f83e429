#pragma once

#include <string>

#include "app/estimate.h"

namespace mirtak {

// The preview window's caption before any estimate: the window's own title.
inline constexpr const char* kPreviewCaption = "Просмотр файла";

// The preview window's caption with the estimate of the previewed job: its time, the working
// length of a drawing or the holes of a drilling, the spindle's time when it runs a second or
// more ("…, 3,2 м, шпиндель 10 мин 5 с"), and the first move off the table instead of that:
// "Просмотр файла — 12 мин 30 с, 3,2 м — Выход за пределы стола: строка 1234, X=412,5". Numbers
// take the decimal separator of the process's numeric locale. A job that would end in an error
// has no figures to give, and leaves the plain title.
std::string preview_caption(const JobEstimate& estimate, EstimatedJob job);

// The first move off the table as the operator reads it: "Выход за пределы стола: строка 1234,
// X=412,5".
std::string table_exit_text(const TableExit& exit);

// A time in whole seconds as the caption gives it: "45 с", "12 мин 30 с", "2 ч 5 мин".
std::string duration_text(double seconds);

}  // namespace mirtak
