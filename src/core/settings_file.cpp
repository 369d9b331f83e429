/*
 * Reads and saves settings files under SettingsLock; a refused lock becomes a FileError for a
 * reader and a refusal text for a save.
 */
#include "core/settings_file.h"

#include <utility>

#include "common/platform_error.h"

namespace mirtak {

IniDocument read_settings_file(const std::filesystem::path& path) {
    const SettingsLock lock(path, SettingsLock::Use::read);
    if (!lock.refusal().empty()) {
        throw FileError(lock.refusal());
    }
    return read_ini_file(path);
}

// file_ is declared before lock_, so it already holds the path when lock_ is built from it.
SettingsFileSave::SettingsFileSave(std::filesystem::path file)
    : file_(std::move(file)), lock_(file_, SettingsLock::Use::save) {
    if (lock_.refusal().empty()) {
        document_ = read_ini_file(file_);
        read_text_ = document_.text();
    }
}

void SettingsFileSave::write() const {
    write_ini_file(file_, document_);
}

}  // namespace mirtak
