#include "app/job_handlers.h"

namespace mirtak {

void wire_job_handlers(App&) {}

}  // namespace mirtak
