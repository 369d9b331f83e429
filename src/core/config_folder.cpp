#include "core/config_folder.h"

#include <system_error>

namespace mirtak {

std::filesystem::path config_folder(const std::optional<std::string>& named) {
    if (named) {
        return *named;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace mirtak
