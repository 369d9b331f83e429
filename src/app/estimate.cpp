#include "app/estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/job_buttons.h"
#include "core/handler_guard.h"
#include "core/moves.h"
#include "core/step_count.h"

namespace mirtak {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kVirtualCostNs = 1000;
// Data bit 7: the spindle output.
constexpr int kSpindleBit = 128;

// The estimate's surroundings: the machine's counter frequency on a clock that stands still (the
// counting executor keeps the time), no events, and every box and question counted and answered
// so that the job goes on.
class EstimateHost : public Host {
  public:
    EstimateHost(std::int64_t frequency, JobEstimate& estimate)
        : frequency_(frequency), estimate_(estimate) {}

    std::int64_t frequency() override { return frequency_; }
    std::int64_t now() override { return 0; }
    void pump() override {
        if (dialog_ != nullptr && dialog_->visible) {
            answer_continue(*dialog_, true);
        }
    }
    void pump_until(std::int64_t /*deadline*/) override { pump(); }
    void attach_timer(Timer& /*timer*/) override {}
    void message_box(std::string_view /*text*/, std::string_view /*caption*/) override {
        ++estimate_.questions;
    }
    void error_box(std::string_view text) override { estimate_.error = text; }
    void show_continue(ContinueForm& dialog) override {
        dialog_ = &dialog;
        ++estimate_.questions;
    }
    void beep() override {}
    bool open_file(FileDialog& /*dialog*/) override { return false; }
    void terminate() override {}

  private:
    std::int64_t frequency_;
    JobEstimate& estimate_;
    ContinueForm* dialog_ = nullptr;
};

// The counting executor, watching the motion as it is counted: the extent, the table, the tool's
// height against the travel height, and the length of each straight move.
class EstimateExecutor : public CountingExecutor {
  public:
    EstimateExecutor(CountingCosts costs, const MachineState& s, JobEstimate& estimate,
                     const std::atomic<bool>& cancelled)
        : CountingExecutor(costs), estimate_(estimate), cancelled_(cancelled) {
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            estimate_.low[axis] = s.pos(axis);
            estimate_.high[axis] = s.pos(axis);
            target_[axis] = s.pos(axis);
            mark_[axis] = s.pos(axis);
            slack_[axis] = 0.5 / std::fabs(s.steps_per_mm[axis]);
        }
        estimate_.table = {s.table_x, s.table_y, s.table_z};
        spindle_on_ = s.spindle_bits != 0;
    }

    bool run_steps(Machine& m, const StepRun& run) override {
        MachineState& s = m.state;
        if (cancelled_) {
            s.stop_flag = true;
            return false;
        }
        const bool z_run = run.axis == AXIS_Z;
        const bool was_below = z_run && tool_below(s, s.pos_z);
        // The spindle bit goes out with the bytes of the run's first step, after its pacing wait:
        // that step is counted apart so that the switching falls at its time.
        if (run.count > 0) {
            const std::int64_t before = steps(run.axis);
            StepRun first = run;
            first.count = 1;
            CountingExecutor::run_steps(m, first);
            if (steps(run.axis) > before) {
                port_output(s.spindle_bits);
            }
            StepRun rest = run;
            rest.count = run.count - 1;
            CountingExecutor::run_steps(m, rest);
        }
        // Where the tool stands once lpt_out has taken the backlash take-up off the position: the
        // take-up steps move the motor, not the tool.
        const std::int64_t backlash =
            s.last_dir[run.axis] != run.sign
                ? std::llabs(round_to_steps(static_cast<long double>(s.backlash_mm[run.axis]) *
                                            run.steps_per_mm))
                : 0;
        const double at =
            s.pos(run.axis) - static_cast<double>(backlash) * run.sign / run.steps_per_mm;
        estimate_.low[run.axis] = std::min(estimate_.low[run.axis], at);
        estimate_.high[run.axis] = std::max(estimate_.high[run.axis], at);
        if (z_run) {
            const bool is_below = tool_below(s, at);
            estimate_.lifts += was_below && !is_below ? 1 : 0;
            estimate_.plunges += !was_below && is_below ? 1 : 0;
        }
        if (!estimate_.first_exit && off_table(run.axis, at)) {
            estimate_.first_exit = TableExit{s.job_line, run.axis, target_[run.axis]};
        }
        return true;
    }

    bool release_motors(Machine& m, int attempts) override {
        CountingExecutor::release_motors(m, attempts);
        port_output(0);
        return true;
    }

    bool write_output(Machine& m, int value) override {
        CountingExecutor::write_output(m, value);
        port_output(value);
        return true;
    }

    void move_started(Machine& m, const AxisTable<double>& target) override {
        end_move(m.state);
        target_ = target;
    }

    // The move in progress has ended: its length in the plane goes to the work or the travel.
    void end_move(const MachineState& s) {
        const double length = std::hypot(s.pos_x - mark_[AXIS_X], s.pos_y - mark_[AXIS_Y]);
        (tool_below(s, mark_[AXIS_Z]) || tool_below(s, s.pos_z) ? estimate_.work_mm
                                                                : estimate_.travel_mm) += length;
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            mark_[axis] = s.pos(axis);
        }
    }

    // The pacing clock's ticks with the spindle bit on at the port, up to now.
    std::int64_t spindle_ticks() const {
        return spindle_ticks_ + (spindle_on_ ? elapsed() - spindle_since_ : 0);
    }

  private:
    // A byte reaches the port now: the spindle switches with its bit 7.
    void port_output(int value) {
        const bool on = (value & kSpindleBit) != 0;
        if (on == spindle_on_) {
            return;
        }
        if (on) {
            spindle_since_ = elapsed();
        } else {
            spindle_ticks_ += elapsed() - spindle_since_;
        }
        spindle_on_ = on;
    }

    // Below the travel height, both taken to one decimal place as the spindle rule takes them.
    static bool tool_below(const MachineState& s, double z) {
        return std::nearbyint(s.travel_height / 0.1L) > std::nearbyint(z / 0.1L);
    }

    // Beyond the table by more than half a step: 0..table on X and Y, up to the table's Z travel.
    bool off_table(int axis, double at) const {
        return at > estimate_.table[axis] + slack_[axis] || (axis != AXIS_Z && at < -slack_[axis]);
    }

    JobEstimate& estimate_;
    const std::atomic<bool>& cancelled_;
    AxisTable<double> target_{0, 0, 0};
    // Where the move in progress began.
    AxisTable<double> mark_{0, 0, 0};
    // Half a step of each axis, in mm.
    AxisTable<double> slack_{0, 0, 0};
    bool spindle_on_ = false;
    std::int64_t spindle_since_ = 0;
    std::int64_t spindle_ticks_ = 0;
};

// The values the operator set on a form, control by control (the same form type on both sides,
// so the same controls in the same order); no handler runs, as the copy's controls have none.
void copy_form_values(const Form& from, Form& to) {
    const auto& source = from.controls();
    const auto& target = to.controls();
    for (std::size_t i = 0; i < source.size() && i < target.size(); ++i) {
        const Control* a = source[i];
        Control* b = target[i];
        if (const auto* edit = dynamic_cast<const Edit*>(a)) {
            static_cast<Edit*>(b)->set_text(edit->text());
        } else if (const auto* box = dynamic_cast<const CheckBox*>(a)) {
            static_cast<CheckBox*>(b)->set_checked(box->checked());
        } else if (const auto* combo = dynamic_cast<const ComboBox*>(a)) {
            auto* copy = static_cast<ComboBox*>(b);
            copy->set_item_index(combo->item_index());
            copy->set_text(combo->text());
        } else if (const auto* pages = dynamic_cast<const PageControl*>(a)) {
            static_cast<PageControl*>(b)->set_active_page(pages->active_page());
        } else if (const auto* range = dynamic_cast<const RangeControl*>(a)) {
            static_cast<RangeControl*>(b)->set_position(range->position());
        }
        b->set_enabled(a->enabled());
    }
}

// The machine's settings, job parameters, position and motor outputs; not its run state (stop,
// job, handler depth, port failures).
void copy_machine_state(const MachineState& from, MachineState& to) {
    to.pos_x = from.pos_x;
    to.pos_y = from.pos_y;
    to.pos_z = from.pos_z;
    to.steps_per_mm = from.steps_per_mm;
    to.table_x = from.table_x;
    to.table_y = from.table_y;
    to.table_z = from.table_z;
    to.backlash_mm = from.backlash_mm;
    to.table_scale = from.table_scale;
    to.work_speed = from.work_speed;
    to.rapid_speed = from.rapid_speed;
    to.z_work_speed = from.z_work_speed;
    to.z_rapid_speed = from.z_rapid_speed;
    to.travel_height = from.travel_height;
    to.drill_depth = from.drill_depth;
    to.phase_index = from.phase_index;
    to.step_mask = from.step_mask;
    to.dir_mask = from.dir_mask;
    to.last_dir = from.last_dir;
    to.spindle_bits = from.spindle_bits;
    to.last_output = from.last_output;
    to.trace_prev_z = from.trace_prev_z;
}

}  // namespace

CountingCosts default_counting_costs(std::int64_t frequency) {
    const auto ticks = static_cast<std::int64_t>(
        std::nearbyint(static_cast<long double>(kVirtualCostNs) * frequency / kNsPerSecond));
    return {ticks, ticks};
}

// The operator's program as the estimate sees it, on a machine of its own.
struct EstimateRun::Copy {
    explicit Copy(const App& operator_app)
        : host(operator_app.machine.host.frequency(), estimate),
          app(forms, host, operator_app.machine.config_dir,
              [] { return std::unique_ptr<TLptPortConnection>(); }) {
        copy_form_values(operator_app.forms.Form1, forms.Form1);
        copy_form_values(operator_app.forms.Rab_stol, forms.Rab_stol);
        app.machine.takes_signals = false;
        copy_machine_state(operator_app.machine.state, app.machine.state);
        app.gerber = operator_app.gerber;
        app.gerber.sink = nullptr;
        app.gerber.drill_thousandths = [this] { return forms.Form1.CheckBox17.checked(); };
        app.apertures_from = operator_app.apertures_from;
    }

    JobEstimate estimate;
    Forms forms;
    EstimateHost host;
    App app;
};

EstimateRun::EstimateRun(const App& operator_app, EstimatedJob job, CountingCosts costs)
    : copy_(std::make_unique<Copy>(operator_app)), job_(job), costs_(costs) {}

EstimateRun::~EstimateRun() = default;

JobEstimate EstimateRun::run() {
    JobEstimate& estimate = copy_->estimate;
    App& app = copy_->app;
    Machine& m = app.machine;
    EstimateExecutor counter(costs_, m.state, estimate, cancelled_);
    m.executor = &counter;
    guarded(copy_->host, [&app, job = job_] {
        if (job == EstimatedJob::draw) {
            B_risovClick(app);
        } else {
            B_drillClick(app);
        }
    });
    counter.end_move(m.state);
    m.executor = &inline_executor();

    const auto frequency = static_cast<double>(m.host.frequency());
    estimate.time_s = static_cast<double>(counter.elapsed()) / frequency;
    estimate.spindle_s = static_cast<double>(counter.spindle_ticks()) / frequency;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        estimate.steps[axis] = counter.steps(axis);
    }
    estimate.holes = job_ == EstimatedJob::drill ? estimate.plunges : 0;
    // The table question is asked once as the tool leaves the table and answered "ДА", which
    // ends the watching.
    const bool beyond = estimate.high[AXIS_X] > estimate.table[AXIS_X] ||
                        estimate.high[AXIS_Y] > estimate.table[AXIS_Y];
    if (beyond && m.form.CheckBox19.checked()) {
        ++estimate.questions;
    }
    return estimate;
}

JobEstimate estimate_job(const App& operator_app, EstimatedJob job, CountingCosts costs) {
    return EstimateRun(operator_app, job, costs).run();
}

const char* axis_name(int axis) {
    return axis == AXIS_X ? "X" : axis == AXIS_Y ? "Y" : "Z";
}

}  // namespace mirtak
