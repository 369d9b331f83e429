#include "tools/mirtak_sim_summary.h"

#include "app/status_texts.h"

namespace mirtak {

std::string outcome_line(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Finished:
            return "result: finished";
        case RunOutcome::Stopped:
            return "result: stopped by STOP or a \"no\" answer";
        case RunOutcome::Error:
            return "result: ended by an error (see the error line above)";
    }
    return {};
}

std::string status_summary_line(Machine& m) {
    std::string line =
        panel_paint_text(m, 0) + " " + panel_paint_text(m, 1) + " " + panel_paint_text(m, 2);
    std::string switches;
    for (int panel = 3; panel <= 6; ++panel) {
        const std::string text = panel_paint_text(m, panel);
        if (!text.empty()) {
            switches += (switches.empty() ? "" : ", ") + text;
        }
    }
    return line + " switches: " + (switches.empty() ? "none" : switches);
}

std::string picture_line(const std::filesystem::path& picture) {
    return "picture: " + picture.string() +
           " (red: where the tool worked, and drilled holes; grey: travel with the tool raised; "
           "silver: 10 mm grid; blue: table outline)";
}

}  // namespace mirtak
