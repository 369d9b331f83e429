#pragma once

#include "core/machine.h"

namespace mirtak {

// Whether a motion may run on the settings in effect: false while cfg.ini has not been read
// (settings_unread), the operator then told why and what to do, once per handler. Every handler
// that moves the machine asks before it starts, and every step run asks again.
bool settings_allow_motion(Machine& m);

}  // namespace mirtak
