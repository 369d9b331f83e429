#pragma once

#include <filesystem>
#include <string_view>

namespace mirtak {

enum class FileKind { drawing, gerber, drill };

// What a file holds, told from its first bytes rather than its name, since board programs name
// their layers freely (.gtl, .gbl, .gm1, .txt, .xln).
FileKind guess_file_kind(std::string_view head, const std::filesystem::path& path);

// The ending the jobs' file dialogs expect: .dxf, .gbr, .drl.
const char* job_extension(FileKind kind);

}  // namespace mirtak
