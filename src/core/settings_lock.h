#pragma once

#include <filesystem>
#include <string>

#include "common/file_descriptor.h"

namespace mirtak {

// An advisory lock (flock) on the settings folder for the whole of one save of a settings file
// (exclusive) or one read of it (shared). A save reads the file, sets its keys and writes it
// whole; holding the lock from the read to the write, two programs saving into one folder take
// turns and neither loses the other's keys. A save usually renames a new file over the old one,
// which a reader sees whole, but where the file must be written in place (a hard-linked file,
// another user's file) a reader would see it half written: the shared lock keeps every read out
// of a save. The file is replaced by each save, and a lock on it would stay on the replaced file
// while the next program opens the new one, so the lock is taken on the folder that holds the file
// (after its symbolic link, as the write follows it). Where no lock can be had (the folder cannot
// be opened, or its file system has no locks) the read or save goes on unlocked, as before.
class SettingsLock {
  public:
    enum class Use { read, save };

    // Takes the lock, waiting a moment for another program's save (or, for a save, a read) to
    // end. That takes a few milliseconds, unless a message box of a save holds it: the wait is
    // short, as the program (and a job it runs) stands still meanwhile.
    SettingsLock(const std::filesystem::path& settings_file, Use use);
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // What the operator is told when another program held the lock all that while, and this
    // read or save must not run; empty when it may go on.
    const std::string& refusal() const { return refusal_; }

  private:
    Descriptor folder_;
    std::string refusal_;
};

}  // namespace mirtak
