#pragma once

#include <string_view>

#include "core/ini_file.h"
#include "core/machine.h"

namespace mirtak {

// The port chosen in ComboBox1 is kept in cfg.ini by its base address under this key ("$378",
// "$E010"): a card's port has no fixed place in the list, which holds what the system has today.
inline constexpr std::string_view kSavedPortKey = "lpt";

// At load_cfg, after the list is filled: the port of the saved base is chosen (without the change
// handler, as start-up chooses). A saved port that is not in the list is not used, and the
// operator is told which port is used instead; a file without the key, or a port that did not
// open at all (start-up has said so), leaves the first port found chosen.
void choose_saved_port(Machine& m, const IniDocument& ini, std::string_view section);

// At save_cfg: the base of the port chosen, when an item of the list is; else the key stays as it
// is.
void save_chosen_port(const MainForm& f, IniDocument& ini, std::string_view section);

}  // namespace mirtak
