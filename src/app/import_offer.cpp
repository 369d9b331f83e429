/*
 * Decides whether a job file needs converting, gathers the files that must be converted with it
 * and runs the import. A path goes through the kind check first; a board file then pulls in its
 * neighbours from the same folder, and the whole list goes to the importer in one call. If the
 * importer cannot settle a drill format, the operator picks a reading and the whole list is
 * imported again. The caller gets back the path to use and the report lines, where an empty report
 * means the path came back unchanged.
 */
#include "app/import_offer.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/message.h"
#include "core/question.h"
#include "import/drill_reading.h"
#include "import/import_command_line.h"
#include "import/importer.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

bool fits_page(FileKind kind, std::span<const FileKind> page_kinds) {
    return std::find(page_kinds.begin(), page_kinds.end(), kind) != page_kinds.end();
}

// The board a layer's name belongs to: board programs name layers "board-F_Cu" or "board".
std::string board_name(const std::string& stem) {
    // Cuts at the last dash, so "amp-rev-F_Cu" gives "amp-rev" and "amp" stays whole.
    const std::size_t dash = stem.rfind('-');
    return dash == std::string::npos ? stem : stem.substr(0, dash);
}

// The two crossed comparisons cover a board whose own name has a dash: for "my-amp-F_Cu" and
// "my-amp" the cut names are "my-amp" and "my", which differ, but the first cut name equals the
// second stem.
bool same_board(const std::string& a, const std::string& b) {
    return board_name(a) == board_name(b) || board_name(a) == b || a == board_name(b);
}

// The chosen file first, then the board's other current files in name order; a file whose
// import would take a name already taken (name.gtl and name.gbl both give name.gbr) is left, and
// said in `left`.
std::vector<fs::path> board_files(const fs::path& chosen, FileKind chosen_kind,
                                  std::vector<std::string>& left) {
    std::vector<fs::path> files{chosen};
    // Holds the output names already claimed, starting with the chosen file's, so a neighbour can
    // never take that one.
    std::set<std::string> written{chosen.stem().string() + file_kind_row(chosen_kind).extension};
    std::vector<fs::path> beside;
    std::error_code error;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands in.
    const fs::path folder = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && !fs::equivalent(entry.path(), chosen, error) &&
            same_board(entry.path().stem().string(), chosen.stem().string())) {
            beside.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting fixes which of two neighbours wins a shared output
    // name.
    std::sort(beside.begin(), beside.end());
    for (const fs::path& file : beside) {
        const std::optional<FileKind> kind = kind_needing_import(file);
        if (!kind || !file_kind_row(*kind).board) {
            continue;
        }
        const std::string name = file.stem().string() + file_kind_row(*kind).extension;
        if (written.insert(name).second) {
            files.push_back(file);
        } else {
            left.push_back("не преобразован " + file.string() + ": имя " + name +
                           " уже занято другим файлом платы");
        }
    }
    return files;
}

// The import, and when a drill file's format is not proven, again in the reading the operator
// takes of those weighed; the refusal stands when none is taken.
ImportResult import_asking_drill_format(Machine& m, const std::vector<fs::path>& files,
                                        const fs::path& out_dir) {
    try {
        return import_files(files, out_dir, ImportOptions{});
    } catch (const DrillFormatUnproven& e) {
        for (const WeighedReading& r : e.readings()) {
            if (ask_question(m, e.file().filename().string() +
                                    ": формат сверловки не указан.\nПринять " + r.name + " (" +
                                    percent_text(r.on_pads) + " отверстий на площадках)?")) {
                ImportOptions options;
                options.drill_format = r.format;
                // The full list is imported again, not just the drill file, and a failure in this
                // second run leaves the function without another round of questions.
                return import_files(files, out_dir, options);
            }
        }
        throw;
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

}  // namespace

JobFileImport import_job_file(Machine& m, const std::string& path,
                              std::span<const FileKind> page_kinds) {
    const fs::path chosen(path);
    const std::optional<FileKind> kind = kind_needing_import(chosen);
    if (!kind || !fits_page(*kind, page_kinds)) {
        return {path, {}};
    }
    const fs::path out_dir =
        (chosen.has_parent_path() ? chosen.parent_path() : fs::path(".")) / kImportFolder;
    std::vector<std::string> left;
    const std::vector<fs::path> files = file_kind_row(*kind).board
                                            ? board_files(chosen, *kind, left)
                                            : std::vector<fs::path>{chosen};
    const ImportResult result = import_asking_drill_format(m, files, out_dir);
    std::vector<std::string> report = import_report(result);
    report.insert(report.end(), left.begin(), left.end());
    // Takes the first result as the chosen file's, so the chosen file must stay first in files.
    return {result.files.front().written.string(), report};
}

JobFileImport offer_import(Machine& m, const std::string& path,
                           std::span<const FileKind> page_kinds) {
    const std::optional<FileKind> kind = kind_needing_import(fs::path(path));
    // The kind is tested before the question, so a file that needs no import, or belongs to
    // another page, raises no dialog.
    if (!kind || !fits_page(*kind, page_kinds) ||
        !ask_question(m, "Файл в современном формате. Преобразовать?")) {
        return {path, {}};
    }
    return import_job_file(m, path, page_kinds);
}

void say_imported(Machine& m, const JobFileImport& imported) {
    if (!imported.report.empty()) {
        show_message(m, "Файл преобразован.\n" + joined(imported.report));
    }
}

}  // namespace mirtak
