/*
 * Drives the interpreter over a source of lines until the program ends, the input runs out or
 * `stop` asks for a halt. The public functions differ in where the lines come from and which sink
 * listens; interpret_lines() is the one loop behind them, and check_lines() runs it with a sink
 * that keeps nothing but the program's end.
 */
#include "job_readers/gcode_reader.h"

#include <utility>

#include "job_readers/threaded_line_reader.h"

namespace mirtak {

namespace {

// Keeps the program's end, which the check pass reports.
class EndKeepingSink : public GcodeNullSink {
  public:
    void program_end(const GcodeEnd& end) override { kept = end; }
    GcodeEnd kept;
};

// The pass over lines of either reader: a file's are split on a thread of their own while the
// interpreter works.
template <typename Lines>
ReadStatus interpret_lines(Lines& lines, GcodeSink& sink, const GcodeOptions& options,
                           const StopRequest& stop) {
    GcodeInterpreter interpreter(sink, options);
    std::string_view line;
    for (;;) {
        // A stopped pass returns without end_of_input(), so the sink gets no program_end call.
        if (stop && stop()) {
            return ReadStatus::stopped;
        }
        if (!lines.next(line)) {
            interpreter.end_of_input(lines.line_number());
            return ReadStatus::completed;
        }
        // False means the sink has had its program_end, so end_of_input() is not called.
        if (!interpreter.interpret(line, lines.line_number())) {
            return ReadStatus::completed;
        }
    }
}

template <typename Lines>
GcodeCheck check_lines(Lines& lines, const GcodeOptions& options, const StopRequest& stop) {
    EndKeepingSink sink;
    GcodeCheck check;
    check.status = interpret_lines(lines, sink, options, stop);
    // After a stopped pass `kept` is still in its default state, so `end` means something only
    // when the status is completed.
    check.end = std::move(sink.kept);
    return check;
}

}  // namespace

ReadStatus read_gcode(LineReader& lines, GcodeSink& sink, const GcodeOptions& options,
                      const StopRequest& stop) {
    return interpret_lines(lines, sink, options, stop);
}

ReadStatus read_gcode(std::istream& in, GcodeSink& sink, const GcodeOptions& options,
                      const StopRequest& stop) {
    StreamSource source(in);
    LineReader lines(source);
    return read_gcode(lines, sink, options, stop);
}

ReadStatus read_gcode_file(const std::filesystem::path& path, GcodeSink& sink,
                           const GcodeOptions& options, const StopRequest& stop) {
    return read_job_file_on_thread(path, [&](ThreadedLineReader& lines) {
        return interpret_lines(lines, sink, options, stop);
    });
}

GcodeCheck check_gcode(LineReader& lines, const GcodeOptions& options, const StopRequest& stop) {
    return check_lines(lines, options, stop);
}

GcodeCheck check_gcode_file(const std::filesystem::path& path, const GcodeOptions& options,
                            const StopRequest& stop) {
    GcodeCheck check;
    // With no such file the lambda does not run: `end` keeps its defaults and the status tells the
    // case.
    check.status = read_job_file_on_thread(path, [&](ThreadedLineReader& lines) {
        check = check_lines(lines, options, stop);
        return check.status;
    });
    return check;
}

}  // namespace mirtak
