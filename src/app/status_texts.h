#pragma once

#include <string>

#include "core/machine.h"

namespace mirtak {

// A position as the status bar shows it: rounded to 7 and then to 4 decimals (halves to even), up
// to four decimals without trailing zeros, the locale's decimal separator.
std::string position_text(double mm);

// What the status bar paints in panel 0..6 at this moment: "X=…", "Y=…", "Z=…", and "kX", "kY",
// "kZ", "max" while that switch is tripped (empty otherwise). The switches are read now.
std::string panel_paint_text(Machine& m, int panel);

// The status bar on one line, as the console's summary shows it: "X=… Y=… Z=… switches: " and
// the tripped switches as the status bar names them ("kX, kY"), or "none".
std::string status_bar_line(Machine& m);

}  // namespace mirtak
