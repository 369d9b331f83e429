#include "job_readers/gcode_reader.h"

#include <utility>

namespace mirtak {

namespace {

// Keeps the program's end, which the check pass reports.
class EndKeepingSink : public GcodeNullSink {
  public:
    void program_end(const GcodeEnd& end) override { kept = end; }
    GcodeEnd kept;
};

}  // namespace

ReadStatus read_gcode(LineReader& lines, GcodeSink& sink, const GcodeOptions& options,
                      const StopRequest& stop) {
    GcodeInterpreter interpreter(sink, options);
    std::string_view line;
    for (;;) {
        if (stop && stop()) {
            return ReadStatus::stopped;
        }
        if (!lines.next(line)) {
            interpreter.end_of_input(lines.line_number());
            return ReadStatus::completed;
        }
        if (!interpreter.interpret(line, lines.line_number())) {
            return ReadStatus::completed;
        }
    }
}

ReadStatus read_gcode(std::istream& in, GcodeSink& sink, const GcodeOptions& options,
                      const StopRequest& stop) {
    StreamSource source(in);
    LineReader lines(source);
    return read_gcode(lines, sink, options, stop);
}

ReadStatus read_gcode_file(const std::filesystem::path& path, GcodeSink& sink,
                           const GcodeOptions& options, const StopRequest& stop) {
    return read_job_file(path,
                         [&](LineReader& lines) { return read_gcode(lines, sink, options, stop); });
}

GcodeCheck check_gcode(LineReader& lines, const GcodeOptions& options, const StopRequest& stop) {
    EndKeepingSink sink;
    GcodeCheck check;
    check.status = read_gcode(lines, sink, options, stop);
    check.end = std::move(sink.kept);
    return check;
}

GcodeCheck check_gcode_file(const std::filesystem::path& path, const GcodeOptions& options,
                            const StopRequest& stop) {
    GcodeCheck check;
    check.status = read_job_file(path, [&](LineReader& lines) {
        check = check_gcode(lines, options, stop);
        return check.status;
    });
    return check;
}

}  // namespace mirtak
