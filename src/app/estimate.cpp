#include "app/estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/job_buttons.h"
#include "core/handler_guard.h"
#include "core/machine_state.h"
#include "core/moves.h"
#include "core/step_count.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kVirtualCostNs = 1000;
constexpr std::size_t kMostProgressPoints = 2048;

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
        const bool was_below = z_run && below_travel_height(s, s.pos_z);
        // The spindle bit goes out with the bytes of the run's first step, after its pacing wait:
        // when it switches the spindle, that step is counted apart so that the switching falls at
        // its time.
        if (run.count > 0 && ((s.spindle_bits & spindle_bit) != 0) == spindle_on_) {
            CountingExecutor::run_steps(m, run);
            record_progress();
        } else if (run.count > 0) {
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
            record_progress();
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
            const bool is_below = below_travel_height(s, at);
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
        (below_travel_height(s, mark_[AXIS_Z]) || below_travel_height(s, s.pos_z)
             ? estimate_.work_mm
             : estimate_.travel_mm) += length;
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            mark_[axis] = s.pos(axis);
        }
    }

    // The progress points so far, in ticks of the pacing clock.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& progress() const { return progress_; }

    // The pacing clock's ticks with the spindle bit on at the port, up to now.
    std::int64_t spindle_ticks() const {
        return spindle_ticks_ + (spindle_on_ ? elapsed() - spindle_since_ : 0);
    }

  private:
    // A point every `progress_stride_` steps; when there are too many, every other one goes and
    // the stride doubles, so that a long job keeps as many points, as evenly spread, as a short.
    void record_progress() {
        const std::int64_t done = steps(AXIS_X) + steps(AXIS_Y) + steps(AXIS_Z);
        if (done < next_progress_point_) {
            return;
        }
        progress_.emplace_back(done, elapsed());
        if (progress_.size() >= kMostProgressPoints) {
            std::size_t kept = 0;
            for (std::size_t i = 1; i < progress_.size(); i += 2) {
                progress_[kept++] = progress_[i];
            }
            progress_.resize(kept);
            progress_stride_ *= 2;
        }
        next_progress_point_ = progress_.back().first + progress_stride_;
    }

    // A byte reaches the port now: the spindle switches with its bit 7.
    void port_output(int value) {
        const bool on = (value & spindle_bit) != 0;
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
    std::vector<std::pair<std::int64_t, std::int64_t>> progress_;
    std::int64_t progress_stride_ = 1;
    std::int64_t next_progress_point_ = 0;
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

// A number written whole, every bit of it.
std::string exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a ", value);
    return text;
}

// The values of a form's controls, one after the other, as copy_form_values copies them.
std::string form_values(const Form& form) {
    std::string values;
    for (const Control* c : form.controls()) {
        values += c->name() + (c->enabled() ? "=" : "~");
        if (const auto* edit = dynamic_cast<const Edit*>(c)) {
            values += edit->text();
        } else if (const auto* box = dynamic_cast<const CheckBox*>(c)) {
            values += box->checked() ? "1" : "0";
        } else if (const auto* combo = dynamic_cast<const ComboBox*>(c)) {
            values += std::to_string(combo->item_index()) + ":" + combo->text();
        } else if (const auto* pages = dynamic_cast<const PageControl*>(c)) {
            values += std::to_string(pages->active_page());
        } else if (const auto* range = dynamic_cast<const RangeControl*>(c)) {
            values += std::to_string(range->position());
        }
        values += '\n';
    }
    return values;
}

// The size and the time of the last change of a job file.
std::string file_stamp(const Edit& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_in(file), error);
    const auto changed = std::filesystem::last_write_time(path_in(file), error);
    return std::to_string(error ? 0 : size) + "@" +
           std::to_string(changed.time_since_epoch().count()) + "\n";
}

// What the estimate counts from: the job, the forms' values, the machine's state as copied, and
// the job files as they stand on the disk.
std::string snapshot_key(const Forms& forms, const MachineState& s, EstimatedJob job) {
    std::string key = job == EstimatedJob::draw ? "draw\n" : "drill\n";
    key += form_values(forms.Form1) + form_values(forms.Rab_stol);
    for (const double value : {s.pos_x, s.pos_y, s.pos_z, s.work_speed, s.rapid_speed,
                               s.z_work_speed, s.z_rapid_speed, s.travel_height, s.drill_depth}) {
        key += exact(value);
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        key += exact(s.steps_per_mm[axis]) + exact(s.backlash_mm[axis]) +
               std::to_string(s.phase_index[axis]) + " " + std::to_string(s.last_dir[axis]) + " " +
               std::to_string(s.step_mask[axis]) + " " + std::to_string(s.dir_mask[axis]) + " ";
    }
    key += std::to_string(s.table_x) + " " + std::to_string(s.table_y) + " " +
           std::to_string(s.table_z) + " " + std::to_string(s.spindle_bits) + " " +
           std::to_string(s.last_output) + "\n";
    return key + file_stamp(forms.Form1.name_files) + file_stamp(forms.Form1.Edit15);
}

}  // namespace

CountingCosts default_counting_costs(std::int64_t frequency) {
    const auto ticks = static_cast<std::int64_t>(
        std::nearbyint(static_cast<long double>(kVirtualCostNs) * frequency / kNsPerSecond));
    return {ticks, ticks};
}

// The operator's program as the estimate sees it, on a machine of its own.
struct EstimateRun::Copy {
    Copy(const App& operator_app, EstimatedJob job)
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
        key = snapshot_key(forms, app.machine.state, job);
    }

    JobEstimate estimate;
    Forms forms;
    std::string key;
    EstimateHost host;
    App app;
};

EstimateRun::EstimateRun(const App& operator_app, EstimatedJob job, CountingCosts costs)
    : copy_(std::make_unique<Copy>(operator_app, job)), job_(job), costs_(costs) {}

const std::string& EstimateRun::key() const {
    return copy_->key;
}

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
    for (const auto& [steps, ticks] : counter.progress()) {
        estimate.progress.push_back({steps, static_cast<double>(ticks) / frequency});
    }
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
