#include "core/settings_lock.h"

namespace mirtak {

// Windows locks byte ranges of files, not folders, and every key's write replaces the file: there
// is nothing a whole save could hold, so the save goes on unlocked, as where a file system has no
// locks.
SettingsSaveLock::SettingsSaveLock(const std::filesystem::path& /*settings_file*/) : folder_(-1) {}

}  // namespace mirtak
