/*
 * Reads the numbers that split_gerber_line's quick digit path leaves over.
 */
#include "job_readers/gerber_splitter.h"

#include "job_readers/decimal_scan.h"

namespace mirtak {

GerberNumber read_gerber_number(std::string_view line, std::size_t p) {
    const std::string_view rest = p >= 1 && p <= line.size() ? line.substr(p - 1) : "";
    const std::size_t length = decimal_prefix_length(rest);
    GerberNumber number;
    number.value = length == 0 ? 0.0 : decimal_value(rest.substr(0, length));
    // "1.5" followed by Y gives n = 4; at the line's end, n = line.size() stops the splitting.
    number.n = length == rest.size() && length > 0 ? line.size() : length + 1;
    return number;
}

}  // namespace mirtak
