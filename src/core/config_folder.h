#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mirtak {

// What the choice of the settings folder looks at, gathered so that a test can set each.
struct ConfigPlaces {
    std::filesystem::path executable_folder;
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    // The sample machine folder an installed copy brings (share/mirtak-cnc/machine).
    std::filesystem::path sample_folder;
};

// The folder that holds cfg.ini and rez.ini: the one the operator named; else the executable's
// folder when it holds a cfg.ini (a portable copy); else $XDG_CONFIG_HOME/mirtak-cnc
// (~/.config/mirtak-cnc), made and filled from the sample folder when it does not exist yet. With
// no home folder at all it is the executable's folder.
std::filesystem::path choose_config_folder(const std::optional<std::string>& named,
                                           const ConfigPlaces& places);

// The same for this process: the running executable, its environment and its installed sample.
std::filesystem::path config_folder(const std::optional<std::string>& named);

// The start-up line that names the folder in use.
std::string config_folder_line(const std::filesystem::path& folder);

}  // namespace mirtak
