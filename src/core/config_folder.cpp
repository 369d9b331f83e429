#include "core/config_folder.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "common/platform_error.h"
#include "core/config.h"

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

// Makes `folder` and whichever of its parents are missing readable by the user alone, as the XDG
// rules ask of the folders a program makes under the configuration home: the settings may name
// the user's own files. Folders that exist keep their permissions. False when it could not be made.
bool make_private_folders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec);
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
        if (!std::filesystem::create_directory(*p, ec) && !std::filesystem::is_directory(*p, ec)) {
            return false;
        }
        std::filesystem::permissions(*p, std::filesystem::perms::owner_all, ec);
    }
    return std::filesystem::is_directory(folder, ec);
}

// A new folder gets the sample's files, its job files named where the installed examples lie (the
// sample names them from the folder that holds it, which no start of the program has for its
// working folder); one that exists is the user's and is left as it is. A failure leaves what
// could be made: the program's own messages then tell which file is missing or cannot be written.
void make_seeded(const std::filesystem::path& folder, const std::filesystem::path& sample) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) || !make_private_folders(folder)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(sample, ec)) {
        if (entry.is_regular_file(ec)) {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), ec);
        }
    }
    if (std::filesystem::exists(folder / "rez.ini", ec)) {
        try {
            anchor_job_files(folder / "rez.ini", sample.parent_path());
        } catch (const FileError&) {
            // The names stay relative, and the job tells the operator which file it did not find.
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
