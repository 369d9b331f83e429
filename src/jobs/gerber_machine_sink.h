#pragma once

#include <functional>
#include <utility>

#include "core/machine.h"
#include "job_readers/gerber_interpreter.h"
#include "job_readers/gerber_sink.h"

namespace mirtak {

// What the commands of a Gerber or drill file do on the machine during a job.
class GerberMachineSink : public GerberSink {
  public:
    GerberMachineSink(Machine& m, std::function<void()> mark_hole)
        : m_(m), mark_hole_(std::move(mark_hole)) {}

    void select_aperture(GerberInterpreter& gbr, int n) override;
    void stroke(GerberInterpreter& gbr) override;
    void circle(GerberInterpreter& gbr) override;
    void move(GerberInterpreter& gbr) override;
    void flash(GerberInterpreter& gbr, const ApertureEntry& aperture) override;
    void hole(GerberInterpreter& gbr) override;

  private:
    Machine& m_;
    std::function<void()> mark_hole_;
};

// The marker diameter in mm from d_mark: its two digits as a number of tenths ("05" is 0.5 mm).
// Anything but two digits (the mask edit left incomplete) is a ConversionError.
double marker_diameter(const Edit& d_mark);

}  // namespace mirtak
