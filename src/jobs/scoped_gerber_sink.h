#pragma once

#include "job_readers/gerber_interpreter.h"
#include "job_readers/gerber_sink.h"

namespace mirtak {

// Sends the interpreter's commands to `sink` for as long as this object lives, whatever ends the
// use, and then gives them back to whichever sink had them before.
class ScopedGerberSink {
  public:
    ScopedGerberSink(GerberInterpreter& gbr, GerberSink& sink) : gbr_(gbr), previous_(gbr.sink) {
        gbr.sink = &sink;
    }
    ~ScopedGerberSink() { gbr_.sink = previous_; }
    ScopedGerberSink(const ScopedGerberSink&) = delete;
    ScopedGerberSink& operator=(const ScopedGerberSink&) = delete;

  private:
    GerberInterpreter& gbr_;
    GerberSink* previous_;
};

}  // namespace mirtak
