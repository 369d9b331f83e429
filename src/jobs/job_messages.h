#pragma once

#include <string_view>

#include "core/machine.h"

namespace mirtak {

// A plain message box of a job, under the program's title; returns when the operator closed it.
void show_job_message(Machine& m, std::string_view text);

}  // namespace mirtak
