/*
 * Tells drawings, Gerber files and drill files apart by their first bytes and keeps, in one table,
 * the functions that treat each kind. Where a kind can be read in more than one way the reading is
 * chosen first; then the survey pass fills a FileSurvey, and the write pass reads the same content
 * again with that survey at hand. ImportedFile carries the reading between the passes, so it must
 * stay the same from survey to write. Each pass consumes its stream, so the next one needs it at
 * the start again.
 */
#include "import/file_kind.h"

#include <array>
#include <istream>

#include "common/platform_error.h"
#include "import/copper_layer.h"
#include "import/drawing_reader.h"
#include "import/drill_reading.h"
#include "import/excellon_reader.h"
#include "import/excellon_survey.h"
#include "import/file_survey.h"
#include "import/gerber_reader.h"
#include "import/import_error.h"
#include "import/importer.h"
#include "import/pad_shapes.h"

namespace mirtak {
namespace {

bool has(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

bool told_as_drawing(std::string_view head) {
    // The text form needs SECTION together with a section's name, since either word alone could
    // stand in other text. The binary form is known by the words it begins with.
    return head.starts_with("AutoCAD Binary DXF") ||
           (has(head, "SECTION") && (has(head, "HEADER") || has(head, "ENTITIES") ||
                                     has(head, "TABLES") || has(head, "BLOCKS")));
}

bool told_as_gerber(std::string_view head) {
    return has(head, "%FS") || has(head, "%MO") || has(head, "%ADD") || has(head, "D01*") ||
           has(head, "D02*") || has(head, "D03*") || has(head, "D2*") || has(head, "G04");
}

bool told_as_drill(std::string_view head) {
    // X and T count only right after a newline, so the same letters inside a line, or on the
    // head's very first line, do not make a drill file.
    return has(head, "M48") || has(head, "METRIC") || has(head, "INCH") || has(head, "\nX") ||
           has(head, "\nT");
}

// A drawing has one dialect: `job_dialect` is never set for it.
void survey_drawing(std::istream& in, double tolerance, const ImportedFile&, FileSurvey& survey,
                    Dropped& dropped) {
    read_drawing(in, tolerance, survey.drawing, dropped);
}

void write_drawing(std::istream& in, double tolerance, ImportedFile&, const FileSurvey&,
                   const Placement& placement, ImportOutputFile& out, Dropped& dropped) {
    DrawingWriter w(out, placement);
    read_drawing(in, tolerance, w, dropped);
    w.finish();
}

void gerber_pads(std::istream& in, double tolerance, const ImportedFile& file, PadShapes& pads) {
    // What this pass leaves out is thrown away with `unused`: it only gathers pads, and the caller
    // gets no count from it.
    Dropped unused;
    read_gerber(in, tolerance, file.job_dialect, pads, unused);
}

void survey_gerber(std::istream& in, double tolerance, const ImportedFile& file, FileSurvey& survey,
                   Dropped& dropped) {
    read_gerber(in, tolerance, file.job_dialect, survey.board, dropped);
}

void write_gerber(std::istream& in, double tolerance, ImportedFile& file, const FileSurvey& survey,
                  const Placement& placement, ImportOutputFile& out, Dropped& dropped) {
    GerberWriter w(out, survey.board, placement);
    // The survey knew no pen yet: what the pen cannot draw is told from this pass.
    CopperLayer copper(w, survey.board, tolerance, file.dropped);
    read_gerber(in, tolerance, file.job_dialect, copper, dropped);
    // `copper` was built on `w`, so it is finished first, while `w` is still open.
    copper.finish();
    w.finish();
}

// What the drill file states, the user's word, or what the board's pads prove.
void choose_drill_reading_of(std::istream& in, const std::function<const PadShapes&()>& board_pads,
                             const ImportOptions& options, ImportedFile& file) {
    // Must run before survey_drill and write_drill, which both read with the `job_dialect` and
    // `drill_format` set below. `board_pads` is handed on uncalled, so the pads' cost falls due
    // only if the choice asks for them.
    const ExcellonSurvey survey = survey_excellon(in);
    const ChosenReading chosen = choose_drill_reading(file.source, survey, board_pads,
                                                      options.drill_format, options.tolerance);
    file.job_dialect = chosen.reading.job_dialect;
    file.drill_format = chosen.reading.format;
    if (!chosen.note.empty()) {
        file.notes.push_back(chosen.note);
    }
}

void survey_drill(std::istream& in, double tolerance, const ImportedFile& file, FileSurvey& survey,
                  Dropped& dropped) {
    read_excellon(in, tolerance, {file.job_dialect, file.drill_format}, survey.board, dropped);
}

void write_drill(std::istream& in, double tolerance, ImportedFile& file, const FileSurvey& survey,
                 const Placement& placement, ImportOutputFile& out, Dropped& dropped) {
    DrillWriter w(out, survey.board, placement);
    read_excellon(in, tolerance, {file.job_dialect, file.drill_format}, w, dropped);
    w.finish();
}

// In the order the kinds are told apart: a drawing's head may hold anything, a Gerber file's
// "\nX" lines would pass for a drill file's.
constexpr std::array<FileKindRow, 3> kKinds{{
    {FileKind::drawing, ".dxf", "DXF", false, told_as_drawing, drawing_in_job_dialect, false,
     nullptr, nullptr, survey_drawing, write_drawing},
    {FileKind::gerber, ".gbr", "Gerber", true, told_as_gerber, gerber_in_job_dialect, true,
     gerber_pads, nullptr, survey_gerber, write_gerber},
    {FileKind::drill, ".drl", "сверловка", true, told_as_drill, excellon_in_job_dialect, true,
     nullptr, choose_drill_reading_of, survey_drill, write_drill},
}};

// file_kind_row takes the enumerator as an index and does not search, so a row out of place would
// hand one kind's functions to another. The order of FileKind is thereby also the order in which
// guess_file_kind asks.
constexpr bool rows_in_kind_order() {
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (static_cast<std::size_t>(kKinds[k].kind) != k) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_kind_order(), "each kind's row stands at its kind's place");

}  // namespace

const FileKindRow& file_kind_row(FileKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

FileKind guess_file_kind(std::string_view head, const std::filesystem::path& path) {
    for (const FileKindRow& row : kKinds) {
        // The first yes wins, so a head with both %FS and M48 is Gerber. `path` serves the error
        // text alone.
        if (row.told_by(head)) {
            return row.kind;
        }
    }
    throw ImportError(
        file_error_text("Не удалось определить вид файла (DXF, Gerber, сверловка)", path));
}

}  // namespace mirtak
