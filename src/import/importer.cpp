#include "import/importer.h"

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "common/platform_error.h"
#include "import/board_writer.h"
#include "import/drill_reading.h"
#include "import/file_survey.h"
#include "import/import_error.h"
#include "import/output_file.h"
#include "import/pad_shapes.h"

namespace mirtak {
namespace {

constexpr std::size_t kHeadSize = 64 * 1024;
constexpr std::size_t kReadBuffer = 1 << 20;

namespace fs = std::filesystem;

// A file opened for one pass, with a large buffer: the readers take it byte by byte. The buffer is
// left unfilled, so only the pages a file's bytes are read into are ever touched.
class InputFile {
  public:
    explicit InputFile(const fs::path& path)
        : buffer_(std::make_unique_for_overwrite<char[]>(kReadBuffer)) {
        stream_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kReadBuffer));
        stream_.open(path, std::ios::binary);
        if (!stream_) {
            throw FileError(file_error_text("Не удаётся открыть файл", path, errno));
        }
    }
    std::istream& stream() { return stream_; }

  private:
    std::unique_ptr<char[]> buffer_;
    std::ifstream stream_;
};

std::string head_of(const fs::path& path) {
    InputFile in(path);
    std::string head(kHeadSize, '\0');
    in.stream().read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer fails the read, but gcount still tells how many bytes came;
    // the zero padding is cut off.
    head.resize(static_cast<std::size_t>(in.stream().gcount()));
    return head;
}

// One pass over `file`, its reader's errors naming the file.
template <typename Pass>
void read_file(const ImportedFile& file, Pass pass) {
    InputFile in(file.source);
    try {
        pass(in.stream());
    } catch (const ImportError& e) {
        throw ImportError(file.source.filename().string() + ": " + e.what());
    }
    if (in.stream().bad()) {
        throw FileError(file_error_text("Ошибка чтения файла", file.source, errno));
    }
}

bool in_job_dialect(const ImportedFile& file) {
    const FileKindRow& row = file_kind_row(file.kind);
    if (!row.reads_job_dialect) {
        return false;
    }
    InputFile in(file.source);
    return row.in_job_dialect(in.stream());
}

// How each file is read where its kind leaves that open (a drill file's format): what it states,
// the user's word, or the pads of the board's files given with it, read only when asked for.
void choose_readings(std::vector<ImportedFile>& files, const ImportOptions& options) {
    std::optional<PadShapes> pads;
    const auto board_pads = [&]() -> const PadShapes& {
        if (!pads) {
            pads.emplace();
            for (const ImportedFile& f : files) {
                const FileKindRow& row = file_kind_row(f.kind);
                if (row.pads != nullptr) {
                    read_file(f,
                              [&](std::istream& in) { row.pads(in, options.tolerance, f, *pads); });
                }
            }
        }
        return *pads;
    };
    for (ImportedFile& f : files) {
        const FileKindRow& row = file_kind_row(f.kind);
        if (row.choose_reading == nullptr) {
            continue;
        }
        InputFile in(f.source);
        try {
            row.choose_reading(in.stream(), board_pads, options, f);
        } catch (const DrillFormatUnproven&) {
            throw;
        } catch (const ImportError& e) {
            throw ImportError(f.source.filename().string() + ": " + e.what());
        }
    }
}

Placement place(const Bounds& bounds, bool origin_zero, const ImportOptions& options,
                GroupPlacement& group) {
    Placement p;
    p.mirror_x = options.mirror_x;
    // The sum of the edges is twice the centre: for a box from 10 to 30 it is 40, and 40 - x swaps
    // the two edges.
    p.mirror_axis = bounds.empty() ? 0 : bounds.min_x + bounds.max_x;
    if (origin_zero && !bounds.empty()) {
        // Mirrored, the box still spans min_x .. max_x.
        p.dx = -bounds.min_x;
        p.dy = -bounds.min_y;
    }
    // Added to the origin shift, not in place of it: with min_x 10 and an offset of 5, dx is -5
    // and the left edge lands at 5. Without bounds the offset is the whole shift.
    p.dx += options.offset.x;
    p.dy += options.offset.y;
    group.used = true;
    group.offset = {p.dx, p.dy};
    return p;
}

}  // namespace

ImportResult import_files(const std::vector<fs::path>& files, const fs::path& out_dir,
                          const ImportOptions& options) {
    ImportResult result;
    std::set<fs::path> names;
    for (const fs::path& source : files) {
        ImportedFile f;
        f.source = source;
        f.kind = guess_file_kind(head_of(source), source);
        f.written = out_dir / fs::path(source.stem().string() + file_kind_row(f.kind).extension);
        if (!names.insert(f.written).second) {
            throw ImportError(file_error_text("Два файла дали бы один и тот же файл", f.written));
        }
        f.job_dialect = in_job_dialect(f);
        result.files.push_back(std::move(f));
    }
    choose_readings(result.files, options);

    // Kept coordinates that are not mirrored place a drawing without its bounds: it is read once,
    // as it is written.
    const bool drawings_surveyed = options.origin_zero.value_or(false) || options.mirror_x;
    std::vector<std::unique_ptr<FileSurvey>> surveys;
    Bounds board_bounds;
    Bounds drawing_bounds;
    bool any_board = false;
    bool any_drawing = false;
    for (ImportedFile& f : result.files) {
        const FileKindRow& row = file_kind_row(f.kind);
        auto& s = *surveys.emplace_back(std::make_unique<FileSurvey>());
        s.board.pen = options.pen;
        if (row.board || drawings_surveyed) {
            read_file(
                f, [&](std::istream& in) { row.survey(in, options.tolerance, f, s, f.dropped); });
        }
        (row.board ? any_board : any_drawing) = true;
        board_bounds.add_box(s.board.bounds);
        drawing_bounds.add_box(s.drawing.bounds);
    }
    Placement board_place;
    Placement drawing_place;
    if (any_board) {
        board_place =
            place(board_bounds, options.origin_zero.value_or(true), options, result.board);
        if (!board_bounds.empty()) {
            // The jobs drop every sign: nothing of the board may lie left of or below 0.
            hundredths(board_bounds.min_x + board_place.dx, "X");
            hundredths(board_bounds.min_y + board_place.dy, "Y");
        }
    }
    if (any_drawing) {
        drawing_place =
            place(drawing_bounds, options.origin_zero.value_or(false), options, result.drawings);
    }

    fs::create_directories(out_dir);
    // Each output is renamed into place only when every file has been written: a drawing read
    // once fails while it is being written, and the files before it must not stay behind.
    std::vector<std::unique_ptr<ImportOutputFile>> outputs;
    for (std::size_t k = 0; k < result.files.size(); ++k) {
        ImportedFile& f = result.files[k];
        const FileKindRow& row = file_kind_row(f.kind);
        ImportOutputFile& out =
            *outputs.emplace_back(std::make_unique<ImportOutputFile>(f.written));
        const bool read_once = !row.board && !drawings_surveyed;
        Dropped again;
        read_file(f, [&](std::istream& in) {
            row.write(in, options.tolerance, f, *surveys[k],
                      row.board ? board_place : drawing_place, out, read_once ? f.dropped : again);
        });
    }
    // All are written out whole before the first is put in place: a disk that fills up on the last
    // bytes of the last file leaves none of them behind.
    for (const std::unique_ptr<ImportOutputFile>& out : outputs) {
        out->finish_writing();
    }
    for (const std::unique_ptr<ImportOutputFile>& out : outputs) {
        out->commit();
    }
    return result;
}

FileKind file_kind(const fs::path& file) {
    return guess_file_kind(head_of(file), file);
}

std::optional<FileKind> kind_needing_import(const fs::path& file) {
    try {
        const FileKind kind = file_kind(file);
        InputFile in(file);
        if (file_kind_row(kind).in_job_dialect(in.stream())) {
            return std::nullopt;
        }
        return kind;
    } catch (const ImportError&) {
        return std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace mirtak
