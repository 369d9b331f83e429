#pragma once

#include <filesystem>

namespace mirtak {

struct OptimiserOptions {
    // The greedy order shortened further by 2-opt moves; without them the order is the greedy
    // one, as every optimised file has had it.
    bool two_opt = false;
};

// Reads the DXF file `input`, orders its LINE segments for the shortest pen-up travel and writes
// the result to `output` (CR LF line ends), the k-th LINE entity carrying the k-th segment of the
// new order and every other line kept. Throws FileError when `input` cannot be read or `output`
// cannot be written, and ConversionError when a coordinate is not a number; in either case no
// output file is left behind.
void optimise_dxf_file(const std::filesystem::path& input, const std::filesystem::path& output,
                       OptimiserOptions options = {});

}  // namespace mirtak
