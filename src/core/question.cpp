/*
 * Asks a yes/no question by showing F_stop and pumping the host until the caption of L_stop holds
 * an answer or a termination signal arrives.
 */
#include "core/question.h"

#include "core/termination_signals.h"

namespace mirtak {

bool ask_question(Machine& m, const std::string& question) {
    ContinueForm& dialog = m.forms.F_stop;
    const auto answered = [&dialog] {
        const std::string& answer = dialog.L_stop.caption();
        return answer == "yes" || answer == "no";
    };
    while (!answered() && !termination_requested()) {
        dialog.Label1.set_caption(question);
        dialog.width = 320;
        dialog.visible = true;
        m.host.show_continue(dialog);
        m.host.pump();
    }
    const bool yes = dialog.L_stop.caption() == "yes";
    // Cleared, or the next question would take this answer as its own.
    dialog.L_stop.set_caption("");
    dialog.visible = false;
    return yes;
}

}  // namespace mirtak
