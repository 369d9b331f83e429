#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string_view>

namespace mirtak {

class Dropped;
class ImportOutputFile;
class PadShapes;
struct FileSurvey;
struct ImportedFile;
struct ImportOptions;
struct Placement;

enum class FileKind { drawing, gerber, drill };

// Everything the importer does differently for one kind of file. Every kind has its row in one
// table (file_kind.cpp), and nothing elsewhere asks which kind a file is, so a kind is added
// there alone.
struct FileKindRow {
    FileKind kind;
    // The ending the jobs' file dialogs expect: .dxf, .gbr, .drl.
    const char* extension;
    // How the import report names the kind.
    const char* name;
    // A layer of a board: the board's files share one offset, which by default puts their
    // lower-left corner at 0,0, since the jobs drop every sign. A drawing is kept where it lies
    // unless asked otherwise, with an offset of its own.
    bool board;
    // Whether the first bytes of a file say it is of this kind; the rows are asked in the
    // table's order and the first that says yes is the file's kind.
    bool (*told_by)(std::string_view head);
    // Whether the jobs read the file as it is meant.
    bool (*in_job_dialect)(std::istream& in);
    // Whether the reader reads a file already in the jobs' dialect as the jobs do; a kind
    // without it is always read as a current file.
    bool reads_job_dialect;
    // The board's pads as the file flashes them, for weighing the readings of a drill file that
    // leaves its format unsaid; nullptr for a kind that has no pads.
    void (*pads)(std::istream& in, double tolerance, const ImportedFile& file, PadShapes& pads);
    // How the file is to be read, set in `file` from what it states, the options and the board's
    // pads (asked for only when needed); nullptr for a kind that is read in one way only.
    void (*choose_reading)(std::istream& in, const std::function<const PadShapes&()>& board_pads,
                           const ImportOptions& options, ImportedFile& file);
    // The first pass: where the file's geometry lies and what its writer must know beforehand.
    void (*survey)(std::istream& in, double tolerance, const ImportedFile& file, FileSurvey& survey,
                   Dropped& dropped);
    // The second pass: the file in the jobs' dialect, placed, into `out`. `dropped` takes what
    // the reader leaves out on this pass, `file.dropped` what only this pass can tell.
    void (*write)(std::istream& in, double tolerance, ImportedFile& file, const FileSurvey& survey,
                  const Placement& placement, ImportOutputFile& out, Dropped& dropped);
};

const FileKindRow& file_kind_row(FileKind kind);

// What a file holds, told from its first bytes rather than its name, since board programs name
// their layers freely (.gtl, .gbl, .gm1, .txt, .xln).
FileKind guess_file_kind(std::string_view head, const std::filesystem::path& path);

}  // namespace mirtak
