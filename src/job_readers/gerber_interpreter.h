#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <string_view>

#include "job_readers/aperture_grid.h"
#include "job_readers/aperture_table.h"
#include "job_readers/gerber_sink.h"
#include "job_readers/gerber_splitter.h"
#include "job_readers/line_reader.h"
#include "job_readers/read_status.h"

namespace mirtak {

// Which use the commands serve; set by the use when it starts.
enum class GbrMode { none, gerber_preview, drill_preview, gerber_run, drill_run };

// What the interpreter keeps from one use to the next: the aperture table, never cleared, and the
// modes and coordinates the last command left. Compared whole, so that no field is left out.
struct GerberState {
    ApertureTable aperture_table;

    GbrMode gbr_mode = GbrMode::none;
    double gbr_x = 0;  // millimetres in the run modes, preview pixels in the preview modes
    double gbr_y = 0;
    double gbr_i = 0;
    int gbr_g = 0;                    // the last G command
    int gbr_aperture = 0;             // the current D-code; 0: none
    bool gbr_select_pending = false;  // set by G54: the next D command selects an aperture
    double gbr_max_x = 0;             // the preview's farthest point, in pixels
    double gbr_max_y = 0;
    double gbr_scale = 1;  // preview pixels per mm

    bool operator==(const GerberState&) const = default;
};

// The Gerber and drill line interpreter. One instance lives for the whole program, its state kept
// from one use to the next. The commands go to `sink` (nothing happens while it is null).
class GerberInterpreter : public GerberState {
  public:
    GerberSink* sink = nullptr;
    // "Exellon 3.3": drill coordinates in thousandths of a mm instead of hundredths. Asked at
    // every drill command, so the check box is read live; unset means hundredths.
    std::function<bool()> drill_thousandths;

    // Loads the "%ADD" definitions of the file into aperture_table and the grid (rows 0 to 50,
    // columns 0 to 3 cleared first, also when the file is missing). ConversionError for a
    // parameter beyond a double; FileError when the file cannot be read.
    ReadStatus get_app(const std::filesystem::path& path, ApertureGrid& grid);
    void get_app(std::istream& in, ApertureGrid& grid);
    void get_app(LineReader& lines, ApertureGrid& grid);

    // Splits one line into (prefix, number) commands and executes each in order.
    void out_str(std::string_view line);
    // Executes one command in the current mode; only the prefix's first character counts.
    void operand(std::string_view prefix, double value);
    // The number at the 1-based position `p` of the line ('.' as the decimal point).
    static GerberNumber read_number(std::string_view line, std::size_t p) {
        return read_gerber_number(line, p);
    }

  private:
    void load_definition(std::string_view line, int row, ApertureGrid& grid);
};

}  // namespace mirtak
