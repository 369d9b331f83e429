/*
 * Feeds a drawing through dxflib and keeps nothing.
 */
#include "import/dxflib_parse.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

namespace mirtak {

bool dxflib_parse(const std::filesystem::path& file) {
    DL_CreationAdapter nothing;
    // Built anew each call, so repeated timings share no parser object.
    DL_Dxf dxf;
    return dxf.in(file.string(), &nothing);
}

}  // namespace mirtak
