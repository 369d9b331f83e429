#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "import/file_kind.h"

namespace mirtak {

// The folder beside a file that its import is written into.
inline constexpr const char* kImportFolder = "imported";

// A job file as the edit is to name it: the file itself, or what its import wrote.
struct JobFileImport {
    std::string path;
    // What the import wrote, one line each (files, offset, what was left out); empty: no import.
    std::vector<std::string> report;
};

// A file chosen on a file page that the jobs would read wrongly or not at all, of a kind the page
// imports (`page_kinds`: a drawing on the DXF tab, a board's layer or drill file on the Gerber
// tab): asked "Файл в современном формате. Преобразовать?", and on "ДА" imported. Any other file,
// or "НЕТ", keeps the file as it is.
JobFileImport offer_import(Machine& m, const std::string& path,
                           std::span<const FileKind> page_kinds);

// The same import without the question (the console's --import). A board's layer is imported
// together with the board's other current files in its folder that share its name stem (name.gtl,
// name.txt; name-F_Cu.gbr, name-PTH.drl), so they share one offset and the holes stay on their
// pads; the files go into kImportFolder beside them. A drill file whose format neither it nor the
// copper settles has its readings offered one by one, the best first ("board.drl: формат
// сверловки не указан." and "Принять дюйм 2.4 LZ (62 % отверстий на площадках)?" below it), and
// is imported in the first one taken. Throws ImportError (the refusal with its figures when none
// is taken) or FileError.
JobFileImport import_job_file(Machine& m, const std::string& path,
                              std::span<const FileKind> page_kinds);

// The message box that says which files were written; nothing when nothing was imported.
void say_imported(Machine& m, const JobFileImport& imported);

}  // namespace mirtak
