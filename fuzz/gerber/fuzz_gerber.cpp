// Any bytes as a Gerber or drill file: the aperture loading, then every line through the
// interpreter in each mode. Besides a normal end only the conversion error is allowed.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "job_readers/gerber_interpreter.h"

namespace {

class NullGrid : public mirtak::ApertureGrid {
  public:
    void set_cell(int, int, const std::string&) override {}
};

// Does what a job does to the state during a circle, so that path is fuzzed too.
class StateSink : public mirtak::GerberSink {
  public:
    void select_aperture(mirtak::GerberInterpreter&, int) override {}
    void stroke(mirtak::GerberInterpreter&) override {}
    void circle(mirtak::GerberInterpreter& gbr) override { gbr.gbr_x -= gbr.gbr_i; }
    void move(mirtak::GerberInterpreter&) override {}
    void flash(mirtak::GerberInterpreter& gbr, const mirtak::ApertureEntry& aperture) override {
        gbr.gbr_x += aperture.diameter();
    }
    void hole(mirtak::GerberInterpreter&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    mirtak::GerberInterpreter gbr;
    StateSink sink;
    NullGrid grid;
    gbr.sink = &sink;
    bool thousandths = false;
    gbr.drill_thousandths = [&] { return thousandths = !thousandths; };
    try {
        std::istringstream in(bytes);
        gbr.get_app(in, grid);
    } catch (const mirtak::ConversionError&) {
    }
    for (auto mode :
         {mirtak::GbrMode::none, mirtak::GbrMode::gerber_preview, mirtak::GbrMode::drill_preview,
          mirtak::GbrMode::gerber_run, mirtak::GbrMode::drill_run}) {
        gbr.gbr_mode = mode;
        gbr.gbr_scale = 2.5;
        std::istringstream in(bytes);
        mirtak::StreamSource source(in);
        mirtak::LineReader lines(source);
        std::string_view line;
        while (lines.next(line)) {
            try {
                gbr.out_str(line);
            } catch (const mirtak::ConversionError&) {
            }
        }
    }
    return 0;
}
