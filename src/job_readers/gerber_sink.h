#pragma once

namespace mirtak {

class GerberInterpreter;
struct ApertureEntry;

// What the commands of a Gerber or drill file do: on the machine in the jobs, on the picture in
// the previews. Each call gets the interpreter, whose gbr_x, gbr_y, gbr_i hold the command's
// point (a job drawing a circle moves gbr_x, gbr_y along it).
class GerberSink {
  public:
    virtual ~GerberSink() = default;

    // A D command after G54 selects aperture `n`; called before gbr_aperture becomes n, so the job
    // can compare it with the current one.
    virtual void select_aperture(GerberInterpreter& gbr, int n) = 0;
    // D01 after G54: a straight stroke from the current point to (gbr_x, gbr_y).
    virtual void stroke(GerberInterpreter& gbr) = 0;
    // D01 after G03: a full circle of radius gbr_i centred at (gbr_x - gbr_i, gbr_y).
    virtual void circle(GerberInterpreter& gbr) = 0;
    // D02: a move with the tool raised to (gbr_x, gbr_y).
    virtual void move(GerberInterpreter& gbr) = 0;
    // D03 with a circular current aperture: a flash of `aperture` at (gbr_x, gbr_y).
    virtual void flash(GerberInterpreter& gbr, const ApertureEntry& aperture) = 0;
    // A Y command of a drill file: one hole at (gbr_x, gbr_y).
    virtual void hole(GerberInterpreter& gbr) = 0;
};

}  // namespace mirtak
