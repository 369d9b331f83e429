/*
 * Shows job messages through the host's message box under one fixed program title.
 */
#include "jobs/job_messages.h"

namespace mirtak {

namespace {

constexpr std::string_view kApplicationTitle = "Mirtak-cnc 7.3";

}  // namespace

void show_job_message(Machine& m, std::string_view text) {
    m.host.message_box(text, kApplicationTitle);
}

}  // namespace mirtak
