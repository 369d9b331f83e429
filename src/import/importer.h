#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/drill_format.h"
#include "import/dropped.h"
#include "import/file_kind.h"
#include "import/geometry.h"

namespace mirtak {

struct ImportOptions {
    // Lower-left corner of the files together to 0,0; unset: yes for boards, no for drawings.
    std::optional<bool> origin_zero;
    Point offset;  // added after the origin
    bool mirror_x = false;
    double tolerance = 0.01;  // mm
    // The pen that draws a board's filled shapes round, in mm; unset: each layer's finest round
    // aperture.
    std::optional<double> pen;
    // What drill files leave unsaid of their format; unset: weighed against the board's pads.
    std::optional<DrillFormat> drill_format;
};

struct ImportedFile {
    std::filesystem::path source;
    std::filesystem::path written;
    FileKind kind = FileKind::drawing;
    bool job_dialect = false;  // the file was already written for the jobs
    DrillFormat drill_format;  // a drill file's reading, where it is not in the jobs' dialect
    // What the report says of the file besides its losses: how a drill file's format was found.
    std::vector<std::string> notes;
    Dropped dropped;
};

// One shift for every file of a group: the board's files (Gerber and drill) share one, so holes
// stay on their pads, and the drawings another.
struct GroupPlacement {
    bool used = false;
    Point offset;
};

struct ImportResult {
    std::vector<ImportedFile> files;
    GroupPlacement board;
    GroupPlacement drawings;
};

// Rewrites each file into `out_dir` under its own name with the job's ending, in the dialect the
// jobs read. The files are read to place them before any is written (a drawing kept where it
// lies needs no placing and is read only as it is written), and the outputs are renamed into
// place only when all are written: a file that fails leaves nothing written, and each output
// appears whole or not at all.
// A drill file that does not state its format is read in the reading that puts the most of its
// holes on the pads of the Gerber files given with it, said in its notes; it is refused
// (DrillFormatUnproven) when no reading stands out.
// Throws ImportError or FileError, the message naming the file.
ImportResult import_files(const std::vector<std::filesystem::path>& files,
                          const std::filesystem::path& out_dir, const ImportOptions& options);

// The kind of `file`, told from its first bytes. Throws ImportError for a file of no kind told, and
// FileError when it does not open.
FileKind file_kind(const std::filesystem::path& file);

// The kind of `file` when the jobs would read it wrongly or not at all, so that an import would
// mend it; nothing for a file in the jobs' dialect, of no kind told, or that does not open.
std::optional<FileKind> kind_needing_import(const std::filesystem::path& file);

}  // namespace mirtak
