#pragma once

#include "core/machine.h"
#include "job_readers/gcode_arc.h"
#include "job_readers/gcode_sink.h"

namespace mirtak {

// A G-code program's moves made by the machine. Coordinates are the machine's from the operator's
// zero. A feed (G1, and G2 G3 flattened into chords no farther than `chord_error` from the arc)
// moves all the axes together at F along the path, F kept within the rapid speed settings of the
// axes it moves (e_sped2 in the plane, e_sped_up in Z); a rapid (G0) goes at those rapid speeds,
// Z first when it rises and last when it descends, so that the tool never travels low. Every move
// is paced at the even rhythm, so the tool keeps its speed along the path. M3 M4 and M5 switch the
// spindle bit at once (the automatic spindle rule plays no part), G4 stands still, M0 M1 ask the
// continue question with the program's message, a tool change asks for the tool with the spindle
// stopped, M2 M30 switch the spindle off. After a stop nothing more moves or switches.
class GcodeMachineSink : public GcodeSink {
  public:
    explicit GcodeMachineSink(Machine& m, double chord_error = kDefaultChordError)
        : m_(m), chord_error_(chord_error) {}

    void rapid(const GcodeRapid& move) override;
    void feed(const GcodeFeed& move) override;
    void arc(const GcodeArc& move) override;
    void dwell(const GcodeDwell& dwell) override;
    void pause(const GcodePause& pause) override;
    void tool_change(const GcodeToolChange& change) override;
    void spindle(const GcodeSpindle& change) override;
    void go_home(const GcodeHome& home) override;
    void program_end(const GcodeEnd& end) override;

  private:
    // Whether the job goes on at `line`; the line is noted for a stop by a limit switch.
    bool going_on_at(std::size_t line);
    void rapid_to(const GcodePoint& to);
    void feed_to(const GcodePoint& to, double feed);
    void set_spindle(bool on);

    Machine& m_;
    double chord_error_;
};

}  // namespace mirtak
