#include "core/handler_guard.h"

#include "common/platform_error.h"

namespace mirtak {

bool guarded(Host& host, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const ConversionError& e) {
        host.error_box(e.what());
    } catch (const FileError& e) {
        host.error_box(e.what());
    }
    return false;
}

}  // namespace mirtak
