#pragma once

#include <functional>

#include "core/host.h"

namespace mirtak {

// The guard at the edge of every handler: a conversion or file error ends the handler where it was
// raised and is shown in the standard error box. Returns false when it caught one.
bool guarded(Host& host, const std::function<void()>& handler);

}  // namespace mirtak
