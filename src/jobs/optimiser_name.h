#pragma once

#include <string>
#include <string_view>

namespace mirtak {

// The name of the optimised file: the last four characters of `name` replaced by "+.dxf", so
// part.dxf and part.DXF both give part+.dxf. A name of fewer than four characters, or one whose
// last four hold a folder separator (…/cnc/abc), has "+.dxf" appended instead, so the output keeps
// the whole of the operator's name and lies in the input's folder. Characters are counted as UTF-8
// code points, so a Cyrillic name is not cut in half.
std::string optimised_name(std::string_view name);

}  // namespace mirtak
