/*
 * Refuses motion while the settings are unread; a flag in the machine state keeps repeated
 * refusals to one message.
 */
#include "core/settings_gate.h"

#include <string>

#include "core/message.h"

namespace mirtak {

bool settings_allow_motion(Machine& m) {
    MachineState& s = m.state;
    if (!s.settings_unread) {
        return true;
    }
    if (!s.settings_unread_told) {
        // Set before the message, so a call made while it shows is refused silently.
        s.settings_unread_told = true;
        show_message(m, "Настройки станка не прочитаны из «" + m.cfg_path().string() +
                            "»: движение запрещено. Исправьте файл и нажмите «Применить/сохранить» "
                            "или запустите программу снова.");
    }
    return false;
}

}  // namespace mirtak
