#pragma once

#include <filesystem>
#include <string>

#include "common/file_descriptor.h"

namespace mirtak {

// An advisory lock (flock) held for the whole of one save of a settings file, so that two programs
// saving into one settings folder take turns and the file holds one program's values, never a mix
// of both. A save writes key by key, and each key's write replaces the file with a new one renamed
// over it: a lock on the file would stay on the replaced file while the next program opens the new
// one. The lock is therefore taken on the folder that holds the file (after its symbolic link, as
// the write follows it), which stays the same for the whole save. Where no lock can be had (the
// folder cannot be opened, or its file system has no locks) the save goes on unlocked, as before.
class SettingsSaveLock {
  public:
    // Takes the lock, waiting a moment for another program's save to end. That save takes a few
    // milliseconds, unless a message box of its own holds it: the wait is short, as the program
    // (and a job it runs) stands still meanwhile.
    explicit SettingsSaveLock(const std::filesystem::path& settings_file);
    SettingsSaveLock(const SettingsSaveLock&) = delete;
    SettingsSaveLock& operator=(const SettingsSaveLock&) = delete;

    // What the operator is told when another program's save held the lock all that while, and
    // this save must not run; empty when the save may go on.
    const std::string& refusal() const { return refusal_; }

  private:
    Descriptor folder_;
    std::string refusal_;
};

}  // namespace mirtak
