#include "import/file_kind.h"

#include "common/platform_error.h"
#include "import/import_error.h"

namespace mirtak {
namespace {

bool has(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

}  // namespace

FileKind guess_file_kind(std::string_view head, const std::filesystem::path& path) {
    if (head.starts_with("AutoCAD Binary DXF")) {
        return FileKind::drawing;
    }
    if (has(head, "SECTION") && (has(head, "HEADER") || has(head, "ENTITIES") ||
                                 has(head, "TABLES") || has(head, "BLOCKS"))) {
        return FileKind::drawing;
    }
    if (has(head, "%FS") || has(head, "%MO") || has(head, "%ADD") || has(head, "D01*") ||
        has(head, "D02*") || has(head, "D03*") || has(head, "D2*") || has(head, "G04")) {
        return FileKind::gerber;
    }
    if (has(head, "M48") || has(head, "METRIC") || has(head, "INCH") || has(head, "\nX") ||
        has(head, "\nT")) {
        return FileKind::drill;
    }
    throw ImportError(
        file_error_text("Не удалось определить вид файла (DXF, Gerber, сверловка)", path));
}

const char* job_extension(FileKind kind) {
    switch (kind) {
        case FileKind::drawing:
            return ".dxf";
        case FileKind::gerber:
            return ".gbr";
        case FileKind::drill:
            return ".drl";
    }
    return ".dxf";
}

}  // namespace mirtak
