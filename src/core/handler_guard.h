#pragma once

#include <functional>

#include "core/host.h"
#include "core/machine.h"

namespace mirtak {

// The guard at the edge of every handler: whatever error ends the handler (a conversion or file
// error, memory running out, any other exception) ends it where it was raised and is shown in the
// standard error box, "Недостаточно памяти" for memory. Returns false when it caught one.
bool guarded(Host& host, const std::function<void()>& handler);

// The same for a handler of the main window, which also counts the nesting of handlers: the
// failures of the port are told once per handler that runs at the top.
bool guarded(Machine& m, const std::function<void()>& handler);

}  // namespace mirtak
