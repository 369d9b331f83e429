#include "import/gerbv_parse.h"

#include <fcntl.h>
#include <unistd.h>

// Debian ships the library's header only with the GTK 2 development headers it includes; the two
// documented entry points this bench calls are declared here instead, their image left opaque.
extern "C" {
struct gerbv_image;
gerbv_image* gerbv_create_rs274x_image_from_filename(const char* filename);
void gerbv_destroy_image(gerbv_image* image);
}

namespace mirtak {

bool gerbv_available() {
    return true;
}

bool gerbv_parse(const std::filesystem::path& file) {
    // The library puts a line on the standard error for every X2 attribute, which today's files
    // open with: held off, so that the figures stay readable.
    const int kept = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    gerbv_image* const image = gerbv_create_rs274x_image_from_filename(file.c_str());
    if (kept >= 0) {
        ::dup2(kept, STDERR_FILENO);
        ::close(kept);
    }
    if (image == nullptr) {
        return false;
    }
    gerbv_destroy_image(image);
    return true;
}

}  // namespace mirtak
