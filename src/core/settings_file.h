#pragma once

#include <filesystem>
#include <string>

#include "core/ini_file.h"
#include "core/settings_lock.h"

namespace mirtak {

// A settings file (cfg.ini, rez.ini) read whole under the shared settings lock, so never while
// another program's save is writing it. Throws FileError when it cannot be read (read_ini_file),
// and when another program's save holds the lock all the wait; a missing file reads empty.
IniDocument read_settings_file(const std::filesystem::path& path);

// One save of a settings file, whole: the folder's lock is held from the read to the write, every
// key of the save is set on the text in memory, and the file is written once (write_ini_file), so
// that it never holds some of a save's keys and not the others, whenever the program is stopped.
//
//   SettingsFileSave save(m.rez_path());
//   if (!save.refusal().empty()) { show_message(m, save.refusal()); return; }
//   save.document().set("rez", "sped", "2");
//   save.write();
class SettingsFileSave {
  public:
    // Takes the lock and, when it was had, reads the file (a missing one is empty). Throws
    // FileError when the file cannot be read.
    explicit SettingsFileSave(std::filesystem::path file);

    // What the operator is told when another program held the lock all the wait: the save must
    // not run. Empty when it may.
    const std::string& refusal() const { return lock_.refusal(); }

    IniDocument& document() { return document_; }

    // Whether the settings now say anything else than the file did: a save that changes nothing
    // need not write.
    bool changed() const { return document_.text() != read_text_; }

    // Writes the settings over the file, whole. Throws FileError.
    void write() const;

  private:
    std::filesystem::path file_;
    SettingsLock lock_;
    IniDocument document_;
    std::string read_text_;
};

}  // namespace mirtak
