#pragma once

#include <functional>

#include "core/machine.h"

namespace mirtak {

// "оптимизация": writes the file named in name_files with its LINE segments reordered to the
// output name (the last four characters replaced by "+.dxf"), shortened further by 2-opt moves
// where "доводка 2-opt" (CB_two_opt) is checked, then puts that name into name_files
// and shows it with `dxf_preview`. A file or conversion error propagates to the handler's guard;
// name_files then keeps the operator's name, since nothing was written.
void B_optimClick(Machine& m, const std::function<void()>& dxf_preview);

}  // namespace mirtak
