#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/aperture_source.h"
#include "app/canvas.h"
#include "app/job_kinds.h"
#include "app/job_progress.h"
#include "app/preview_estimate.h"
#include "app/work_table.h"
#include "core/forms.h"
#include "core/host.h"
#include "core/machine.h"
#include "job_readers/gerber_interpreter.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

// What is checked before a job starts.
enum class JobChecks {
    // Nothing: the job starts as it comes (the handlers' own tests).
    none,
    // The console: a job whose motion leaves the table is asked about first. The estimate is
    // counted without pumping the events, so the virtual clock stands still and the port log of
    // a job on the table is what it was; no progress is shown.
    table_question,
    // The window: the same question, the estimate counted while the interface stays live (or the
    // preview's taken), and the job's progress shown while it runs.
    window,
};

// What the controls of the program work on: the windows, the machine, the work table picture, and
// the one Gerber and drill interpreter whose state the jobs and the previews share.
struct App {
    App(Forms& windows, Host& host, std::filesystem::path config_dir,
        std::function<std::unique_ptr<TLptPortConnection>()> make_port)
        : forms(windows),
          machine(windows, host, std::move(config_dir), std::move(make_port)),
          table(machine) {}

    Forms& forms;
    Machine machine;
    WorkTable table;
    // The preview window Form2's picture.
    Canvas preview;
    GerberInterpreter gerber;
    // The kinds of job the buttons, the file choice and the previews look up.
    JobKinds job_kinds = standard_job_kinds();
    // Where the interpreter's aperture table was loaded from; empty before the first load.
    std::optional<ApertureSource> apertures_from;
    // The host's clock when the running job started, for the report at its end.
    std::int64_t job_started = 0;
    JobChecks job_checks = JobChecks::none;
    // A job's estimate is being counted before its start.
    bool job_checking = false;
    JobProgress job_progress;
    // The estimates of the previewed jobs, counted on threads of their own; last, so that it
    // ends first.
    PreviewEstimate preview_estimate;
};

}  // namespace mirtak
