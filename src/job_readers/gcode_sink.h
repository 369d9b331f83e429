#pragma once

#include "job_readers/gcode_moves.h"

namespace mirtak {

// Where the canonical moves of a G-code program go: to the machine in the job, to the picture in
// the preview, to the counters of the estimate, or nowhere in the check pass. The calls come in
// the program's order; within one line, in the order the words act (spindle and tool before the
// motion, a pause or the end after it). Every move starts where the one before ended.
class GcodeSink {
  public:
    virtual ~GcodeSink() = default;

    virtual void rapid(const GcodeRapid& move) = 0;
    virtual void feed(const GcodeFeed& move) = 0;
    virtual void arc(const GcodeArc& move) = 0;
    virtual void dwell(const GcodeDwell& dwell) = 0;
    virtual void pause(const GcodePause& pause) = 0;
    virtual void tool_change(const GcodeToolChange& change) = 0;
    virtual void spindle(const GcodeSpindle& change) = 0;
    virtual void go_home(const GcodeHome& home) = 0;
    // The last call of a program; nothing follows it.
    virtual void program_end(const GcodeEnd& end) = 0;
};

// A sink that takes every move and does nothing with it: the check pass, which only needs the
// interpreter to reach the end without an error.
class GcodeNullSink : public GcodeSink {
  public:
    void rapid(const GcodeRapid&) override {}
    void feed(const GcodeFeed&) override {}
    void arc(const GcodeArc&) override {}
    void dwell(const GcodeDwell&) override {}
    void pause(const GcodePause&) override {}
    void tool_change(const GcodeToolChange&) override {}
    void spindle(const GcodeSpindle&) override {}
    void go_home(const GcodeHome&) override {}
    void program_end(const GcodeEnd&) override {}
};

}  // namespace mirtak
