/*
 * Builds the separate program an estimate runs on: its own forms and machine, a host that shows
 * nothing, and a port factory that returns null. Questions and errors raised by the job are
 * recorded in the estimate instead of being shown. The constructor fills the copy from the
 * operator's program and then derives the key.
 */
#include "app/estimate_copy.h"

#include <memory>

#include "core/moves.h"

namespace mirtak {

namespace {

// Every control of every window that lists them, taken from the same forms type on the other
// side: the same windows, the same controls in the same order.
void copy_controls(Forms& from, Forms& to) {
    const auto source = from.listed();
    const auto target = to.listed();
    for (std::size_t w = 0; w < source.size(); ++w) {
        const std::vector<Control*>& a = source[w].form->controls();
        const std::vector<Control*>& b = target[w].form->controls();
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            b[i]->copy_from(*a[i]);
        }
    }
}

}  // namespace

// show_continue only remembers the dialog and counts the question; the answer is given here, at
// the next pump that finds it visible.
void EstimateHost::pump() {
    if (dialog_ != nullptr && dialog_->visible) {
        answer_continue(*dialog_, true);
    }
}

void EstimateHost::pump_until(std::int64_t /*deadline*/) {
    pump();
}

void EstimateHost::attach_timer(Timer& /*timer*/) {}

void EstimateHost::message_box(std::string_view /*text*/, std::string_view /*caption*/) {
    ++estimate_.questions;
}

void EstimateHost::error_box(std::string_view text) {
    estimate_.error = text;
}

void EstimateHost::show_continue(ContinueForm& dialog) {
    dialog_ = &dialog;
    ++estimate_.questions;
}

void EstimateHost::beep() {}

bool EstimateHost::open_file(FileDialog& /*dialog*/) {
    return false;
}

void EstimateHost::terminate() {}

EstimateCopy::EstimateCopy(const App& operator_app, EstimatedJob job)
    : host(operator_app.machine.host.frequency(), estimate),
      app(forms, host, operator_app.machine.config_dir,
          [] { return std::unique_ptr<TLptPortConnection>(); }) {
    copy_controls(operator_app.forms, forms);
    app.machine.takes_signals = false;
    // Only the MachineCondition part is assigned; whatever else the state holds stays the copy's
    // own.
    static_cast<MachineCondition&>(app.machine.state) = operator_app.machine.state;
    static_cast<GerberState&>(app.gerber) = operator_app.gerber;
    app.gerber.drill_thousandths = [this] { return forms.Form1.CheckBox17.checked(); };
    app.apertures_from = operator_app.apertures_from;
    app.job_kinds = operator_app.job_kinds;
    // Taken last and from the copy, so it describes what will be counted even if the operator
    // edits the forms afterwards.
    key = estimate_key(app, job);
}

}  // namespace mirtak
