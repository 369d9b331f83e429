#include "core/settings_lock.h"

namespace mirtak {

// Windows locks byte ranges of files, not folders, and every save replaces the file: there is
// nothing a whole read or save could hold, so it goes on unlocked, as where a file system has no
// locks.
SettingsLock::SettingsLock(const std::filesystem::path& /*settings_file*/, Use /*use*/)
    : folder_(-1) {}

}  // namespace mirtak
