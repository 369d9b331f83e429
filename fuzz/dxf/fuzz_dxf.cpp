// Any bytes as a DXF file, through every consumer's reading and the extents: the only outcome
// allowed besides a normal end is the conversion error of a bad value.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "job_readers/dxf_extents.h"
#include "job_readers/dxf_reader.h"

namespace {

void read_with(const std::string& bytes, const mirtak::DxfReadOptions& options, int stop_after) {
    std::istringstream in(bytes);
    int asked = 0;
    try {
        mirtak::read_dxf(
            in, options, [](const mirtak::DxfEntity&) {},
            [&] { return stop_after > 0 && ++asked > stop_after; });
    } catch (const mirtak::ConversionError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int stop_after = size > 0 ? data[0] % 8 : 0;
    for (const auto& options : {mirtak::dxf_preview_options(), mirtak::dxf_extents_options(),
                                mirtak::dxf_plotting_options(), mirtak::dxf_relief_options(),
                                mirtak::dxf_drilling_options()}) {
        read_with(bytes, options, 0);
        read_with(bytes, options, stop_after);
    }
    std::istringstream in(bytes);
    try {
        mirtak::dxf_extents(in);
    } catch (const mirtak::ConversionError&) {
    }
    return 0;
}
