#include "common/platform_error.h"

#include <system_error>

namespace mirtak {

std::string file_error_text(std::string_view action, const std::filesystem::path& path, int error) {
    std::string text = std::string(action) + " «" + path.string() + "»";
    if (error != 0) {
        text += ": " + std::generic_category().message(error);
    }
    return text;
}

}  // namespace mirtak
