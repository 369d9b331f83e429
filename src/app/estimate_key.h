#pragma once

#include <optional>
#include <string>

#include "app/aperture_source.h"
#include "app/job_estimate.h"
#include "core/machine_state.h"
#include "job_readers/gerber_interpreter.h"

namespace mirtak {

struct App;

// What an estimate counts from, compared whole: two estimates of equal keys count the same job on
// the same forms, machine, interpreter and files. It holds what the estimate's copy takes, from
// the same declarations: every control of the windows that list them, the machine's condition,
// the interpreter's state and where its apertures came from; and the files on the disk.
struct EstimateKey {
    EstimatedJob job = EstimatedJob::draw;
    // Each control's state_text, window by window in the order of their lists.
    std::string controls;
    MachineCondition machine;
    GerberState gerber;
    std::optional<ApertureSource> apertures_from;
    // The size and the time of the last change of the file each edit names, as the disk has them
    // now: the job files are among them, and an edit that names no file adds the same each time.
    std::string files;

    bool operator==(const EstimateKey&) const = default;
};

EstimateKey estimate_key(const App& app, EstimatedJob job);

}  // namespace mirtak
