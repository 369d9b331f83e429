#include "import/gerbv_parse.h"

// The build found no libgerbv: the Gerber import is timed without its peer.

namespace mirtak {

bool gerbv_available() {
    return false;
}

bool gerbv_parse(const std::filesystem::path&) {
    return false;
}

}  // namespace mirtak
