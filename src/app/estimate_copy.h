#pragma once

#include <cstdint>
#include <string_view>

#include "app/app.h"
#include "app/estimate_key.h"
#include "app/job_estimate.h"
#include "core/forms.h"
#include "core/host.h"

namespace mirtak {

// The estimate's surroundings: the machine's counter frequency on a clock that stands still (the
// counting executor keeps the time), no events, and every box and question counted and answered
// so that the job goes on.
class EstimateHost : public Host {
  public:
    EstimateHost(std::int64_t frequency, JobEstimate& estimate)
        : frequency_(frequency), estimate_(estimate) {}

    std::int64_t frequency() override { return frequency_; }
    std::int64_t now() override { return 0; }
    void pump() override;
    void pump_until(std::int64_t deadline) override;
    void attach_timer(Timer& timer) override;
    void message_box(std::string_view text, std::string_view caption) override;
    void error_box(std::string_view text) override;
    void show_continue(ContinueForm& dialog) override;
    void beep() override;
    bool open_file(FileDialog& dialog) override;
    void terminate() override;

  private:
    std::int64_t frequency_;
    JobEstimate& estimate_;
    ContinueForm* dialog_ = nullptr;
};

// The operator's program as the estimate sees it, on a machine of its own, taken where that
// program runs: every control of the windows that list them, value by value (no handler runs;
// the copy's controls have none), the machine's condition, the Gerber interpreter's state and
// where its apertures came from, and the key of all that. It shares nothing with the operator's
// program: no port, and the process's signals are left to the program's own machine.
struct EstimateCopy {
    EstimateCopy(const App& operator_app, EstimatedJob job);

    JobEstimate estimate;
    Forms forms;
    EstimateHost host;
    App app;
    EstimateKey key;
};

}  // namespace mirtak
