#include "core/config_folder.h"

#include <cstdlib>
#include <system_error>

namespace mirtak {

namespace {

constexpr const char* kFolderName = "mirtak-cnc";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The user's configuration home as the XDG rules have it: an absolute $XDG_CONFIG_HOME, else
// $HOME/.config; empty without either.
std::filesystem::path config_home(const ConfigPlaces& places) {
    if (places.xdg_config_home && std::filesystem::path(*places.xdg_config_home).is_absolute()) {
        return *places.xdg_config_home;
    }
    if (places.home && !places.home->empty()) {
        return std::filesystem::path(*places.home) / ".config";
    }
    return {};
}

// A new folder gets the sample's files; one that exists is the user's and is left as it is. A
// failure leaves what could be made: the program's own messages then tell which file is missing
// or cannot be written.
void make_seeded(const std::filesystem::path& folder, const std::filesystem::path& sample) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) || !std::filesystem::create_directories(folder, ec)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(sample, ec)) {
        if (entry.is_regular_file(ec)) {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), ec);
        }
    }
}

}  // namespace

std::filesystem::path choose_config_folder(const std::optional<std::string>& named,
                                           const ConfigPlaces& places) {
    if (named) {
        return *named;
    }
    std::error_code ec;
    if (std::filesystem::exists(places.executable_folder / "cfg.ini", ec)) {
        return places.executable_folder;
    }
    const std::filesystem::path home = config_home(places);
    if (home.empty()) {
        return places.executable_folder;
    }
    const std::filesystem::path folder = home / kFolderName;
    make_seeded(folder, places.sample_folder);
    return folder;
}

std::filesystem::path config_folder(const std::optional<std::string>& named) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path exe_folder =
        ec ? std::filesystem::current_path() : exe.parent_path();
    return choose_config_folder(
        named, ConfigPlaces{exe_folder, environment("XDG_CONFIG_HOME"), environment("HOME"),
                            exe_folder / MIRTAK_SAMPLE_MACHINE});
}

std::string config_folder_line(const std::filesystem::path& folder) {
    return "settings: " + std::filesystem::absolute(folder).string();
}

}  // namespace mirtak
