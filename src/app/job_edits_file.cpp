/*
 * Copies the job edits to and from the settings file at rez_path as plain texts, without checking
 * them as numbers. Loading and saving walk the same table, so a row added there takes part in
 * both.
 */
#include "app/job_edits_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/ini_file.h"
#include "core/message.h"
#include "core/settings_file.h"

namespace mirtak {

namespace {

constexpr std::string_view kRezSection = "rez";

struct RezKey {
    std::string_view key;
    Edit MainForm::*edit;
    std::string_view fallback;
};

constexpr RezKey kRezKeys[] = {
    {"sped", &MainForm::e_sped, "2"},         {"sped2", &MainForm::e_sped2, "2"},
    {"sped_dow", &MainForm::e_sped_dow, "2"}, {"sped_up", &MainForm::e_sped_up, "2"},
    {"pero", &MainForm::e_pero, "1"},         {"glubs", &MainForm::e_glubs, "1"},
};

// A file to be read: present, or in a place that cannot be looked at, where the read then reports
// the real reason.
bool file_present(const std::filesystem::path& path) {
    // A missing file leaves ec clear and gives false; a failed lookup sets ec and gives true.
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec;
}

}  // namespace

void SpeedButton1Click(Machine& m) {
    if (!file_present(m.rez_path())) {
        return;
    }
    const IniDocument ini = read_settings_file(m.rez_path());
    for (const RezKey& k : kRezKeys) {
        (m.form.*k.edit).set_text(ini.read_string(kRezSection, k.key, k.fallback));
    }
}

void SpeedButton2Click(Machine& m) {
    SettingsFileSave save(m.rez_path());
    // Checked before the document is touched: on a refusal the operator sees the reason and
    // nothing is written.
    if (!save.refusal().empty()) {
        show_message(m, save.refusal());
        return;
    }
    for (const RezKey& k : kRezKeys) {
        save.document().set(kRezSection, k.key, (m.form.*k.edit).text());
    }
    save.write();
}

}  // namespace mirtak
