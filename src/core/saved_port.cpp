/*
 * Restores and stores the chosen port by its base address. Loading parses the saved text and
 * selects the first list item whose name gives the same base; saving takes the base from the
 * chosen item's name and writes it as text.
 */
#include "core/saved_port.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/settings_limits.h"
#include "port/channel_ports.h"

namespace mirtak {

void choose_saved_port(Machine& m, const IniDocument& ini, std::string_view section) {
    const std::optional<std::string> text = ini.value(section, kSavedPortKey);
    if (!text) {
        return;
    }
    const std::optional<std::uint16_t> base = parse_base_text(*text);
    if (!base) {
        // Text that does not parse is reported and the selection in the list stays as it was.
        show_message(m, refusal_message(kSavedPortKey, *text, "это не адрес порта вида $378",
                                        Replacement::key_default));
        return;
    }
    ComboBox& box = m.form.ComboBox1;
    const std::vector<std::string>& items = box.items();
    const auto saved = std::find_if(items.begin(), items.end(), [base](const std::string& item) {
        // base holds a value here, so an item whose name gives no base cannot match.
        return base_of_port_name(item) == base;
    });
    if (saved != items.end()) {
        box.set_item_index(static_cast<int>(saved - items.begin()));
        return;
    }
    if (!m.port_connection || !m.port_connection->IsOpen()) {
        return;
    }
    const std::string instead =
        box.text().empty() ? "других портов тоже нет" : "выбран порт " + box.text();
    show_message(
        m, "Порт " + base_text(*base) + ", сохранённый в cfg.ini, не найден; " + instead + ".");
}

void save_chosen_port(const MainForm& f, IniDocument& ini, std::string_view section) {
    const std::vector<std::string>& items = f.ComboBox1.items();
    if (std::find(items.begin(), items.end(), f.ComboBox1.text()) == items.end()) {
        return;
    }
    // A list item whose name gives no base leaves the saved key untouched.
    if (const std::optional<std::uint16_t> base = base_of_port_name(f.ComboBox1.text())) {
        ini.set(section, kSavedPortKey, base_text(*base));
    }
}

}  // namespace mirtak
