#pragma once

namespace mirtak {

struct App;

// Connects the job controls of the main window (the kind of program, the file buttons, "Рисовать",
// "Сверлить", "оптимизация" and the previews) to their handlers.
void wire_job_handlers(App& app);

}  // namespace mirtak
