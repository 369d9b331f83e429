#pragma once

#include <filesystem>
#include <istream>

#include "job_readers/gcode_interpreter.h"
#include "job_readers/gcode_moves.h"
#include "job_readers/gcode_sink.h"
#include "job_readers/line_reader.h"
#include "job_readers/read_status.h"

namespace mirtak {

// One pass over a G-code program: each line through the interpreter to `sink`, asking `stop`
// (when given) before each line, up to the program's end (M2, M30, the closing "%") or the end
// of the input, which ends the program with a note; the lines after the end are not read. Throws
// GcodeError for a line the system does not take, FileError for a line longer than the line
// reader holds and on a read error. The moves before a refused line have reached the sink: a job
// runs the check pass first.
ReadStatus read_gcode(LineReader& lines, GcodeSink& sink, const GcodeOptions& options = {},
                      const StopRequest& stop = {});
ReadStatus read_gcode(std::istream& in, GcodeSink& sink, const GcodeOptions& options = {},
                      const StopRequest& stop = {});
// Returns ReadStatus::missing_file, reading nothing, when there is no such file.
ReadStatus read_gcode_file(const std::filesystem::path& path, GcodeSink& sink,
                           const GcodeOptions& options = {}, const StopRequest& stop = {});

// The check pass: the whole program through the interpreter with a sink that keeps nothing, so
// that a refused program is refused before its first move, in bounded memory whatever the file's
// size. Throws as read_gcode does; `end` is the program's end (its note, when not empty, is for
// the operator).
struct GcodeCheck {
    ReadStatus status = ReadStatus::completed;
    GcodeEnd end;
};
GcodeCheck check_gcode(LineReader& lines, const GcodeOptions& options = {},
                       const StopRequest& stop = {});
GcodeCheck check_gcode_file(const std::filesystem::path& path, const GcodeOptions& options = {},
                            const StopRequest& stop = {});

}  // namespace mirtak
