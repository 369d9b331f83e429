#include "jobs/optimiser_name.h"

#include "common/utf8.h"

namespace mirtak {

std::string optimised_name(std::string_view name) {
    std::size_t cut = name.size();
    for (int characters = 0; characters < 4; ++characters) {
        if (cut == 0) {
            return std::string(name) + "+.dxf";
        }
        --cut;
        // Step back over the continuation bytes to the first byte of the character.
        while (cut > 0 && is_utf8_continuation(name[cut])) {
            --cut;
        }
    }
    // A folder separator among them would put the output into another folder, over a file there.
    if (name.find('/', cut) != std::string_view::npos) {
        return std::string(name) + "+.dxf";
    }
    return std::string(name.substr(0, cut)) + "+.dxf";
}

}  // namespace mirtak
