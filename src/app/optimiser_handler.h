#pragma once

#include <functional>

#include "core/machine.h"

namespace mirtak {

// "оптимизация": writes the file named in name_files with its LINE segments reordered to the
// output name (the last four characters replaced by "+.dxf"), then puts that name into name_files
// and shows it with `dxf_preview`. A file or conversion error propagates to the handler's guard;
// name_files then keeps the operator's name, since nothing was written.
void B_optimClick(Machine& m, const std::function<void()>& dxf_preview);

}  // namespace mirtak
