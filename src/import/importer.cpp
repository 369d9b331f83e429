#include "import/importer.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/platform_error.h"
#include "import/board_writer.h"
#include "import/copper_layer.h"
#include "import/drawing_reader.h"
#include "import/drawing_writer.h"
#include "import/drill_reading.h"
#include "import/excellon_reader.h"
#include "import/excellon_survey.h"
#include "import/gerber_reader.h"
#include "import/import_error.h"
#include "import/output_file.h"
#include "import/pad_shapes.h"

namespace mirtak {
namespace {

constexpr std::size_t kHeadSize = 64 * 1024;
constexpr std::size_t kReadBuffer = 1 << 20;

namespace fs = std::filesystem;

// A file opened for one pass, with a large buffer: the readers take it byte by byte.
class InputFile {
  public:
    explicit InputFile(const fs::path& path) : buffer_(kReadBuffer) {
        stream_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        stream_.open(path, std::ios::binary);
        if (!stream_) {
            throw FileError(file_error_text("Не удаётся открыть файл", path, errno));
        }
    }
    std::istream& stream() { return stream_; }

  private:
    std::vector<char> buffer_;
    std::ifstream stream_;
};

std::string head_of(const fs::path& path) {
    InputFile in(path);
    std::string head(kHeadSize, '\0');
    in.stream().read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.stream().gcount()));
    return head;
}

struct Survey {
    BoardSurvey board;
    DrawingSurvey drawing;
};

// One pass over `file` into the sinks of its kind.
void read_into(const ImportedFile& file, double tolerance, BoardSink* board, HoleSink* holes,
               DrawingSink* drawing, Dropped& dropped) {
    InputFile in(file.source);
    try {
        switch (file.kind) {
            case FileKind::gerber:
                read_gerber(in.stream(), tolerance, file.job_dialect, *board, dropped);
                break;
            case FileKind::drill:
                read_excellon(in.stream(), tolerance, {file.job_dialect, file.drill_format}, *holes,
                              dropped);
                break;
            case FileKind::drawing:
                read_drawing(in.stream(), tolerance, *drawing, dropped);
                break;
        }
    } catch (const ImportError& e) {
        throw ImportError(file.source.filename().string() + ": " + e.what());
    }
    if (in.stream().bad()) {
        throw FileError(file_error_text("Ошибка чтения файла", file.source, errno));
    }
}

bool kind_in_job_dialect(FileKind kind, std::istream& in) {
    switch (kind) {
        case FileKind::gerber:
            return gerber_in_job_dialect(in);
        case FileKind::drill:
            return excellon_in_job_dialect(in);
        case FileKind::drawing:
            return drawing_in_job_dialect(in);
    }
    return true;
}

// A drawing is always read as a current one: its reader has no second dialect.
bool in_job_dialect(const ImportedFile& file) {
    if (file.kind == FileKind::drawing) {
        return false;
    }
    InputFile in(file.source);
    return kind_in_job_dialect(file.kind, in.stream());
}

// Each drill file's reading: what it states, the user's word, or what the board's pads prove.
void choose_drill_readings(std::vector<ImportedFile>& files, const ImportOptions& options) {
    std::optional<PadShapes> pads;
    const auto board_pads = [&]() -> const PadShapes& {
        if (!pads) {
            pads.emplace();
            for (const ImportedFile& f : files) {
                if (f.kind == FileKind::gerber) {
                    Dropped unused;
                    read_into(f, options.tolerance, &*pads, nullptr, nullptr, unused);
                }
            }
        }
        return *pads;
    };
    for (ImportedFile& f : files) {
        if (f.kind != FileKind::drill) {
            continue;
        }
        InputFile in(f.source);
        const ExcellonSurvey survey = survey_excellon(in.stream());
        ChosenReading chosen;
        try {
            chosen = choose_drill_reading(f.source, survey, board_pads, options.drill_format,
                                          options.tolerance);
        } catch (const DrillFormatUnproven&) {
            throw;
        } catch (const ImportError& e) {
            throw ImportError(f.source.filename().string() + ": " + e.what());
        }
        f.job_dialect = chosen.reading.job_dialect;
        f.drill_format = chosen.reading.format;
        if (!chosen.note.empty()) {
            f.notes.push_back(chosen.note);
        }
    }
}

Placement place(const Bounds& bounds, bool origin_zero, const ImportOptions& options,
                GroupPlacement& group) {
    Placement p;
    p.mirror_x = options.mirror_x;
    p.mirror_axis = bounds.empty() ? 0 : bounds.min_x + bounds.max_x;
    if (origin_zero && !bounds.empty()) {
        // Mirrored, the box still spans min_x .. max_x.
        p.dx = -bounds.min_x;
        p.dy = -bounds.min_y;
    }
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
        f.written = out_dir / fs::path(source.stem().string() + job_extension(f.kind));
        if (!names.insert(f.written).second) {
            throw ImportError(file_error_text("Два файла дали бы один и тот же файл", f.written));
        }
        f.job_dialect = in_job_dialect(f);
        result.files.push_back(std::move(f));
    }
    choose_drill_readings(result.files, options);

    // Kept coordinates that are not mirrored place a drawing without its bounds: it is read once,
    // as it is written.
    const bool drawings_surveyed = options.origin_zero.value_or(false) || options.mirror_x;
    std::vector<std::unique_ptr<Survey>> surveys;
    Bounds board_bounds;
    Bounds drawing_bounds;
    for (ImportedFile& f : result.files) {
        auto s = std::make_unique<Survey>();
        s->board.pen = options.pen;
        if (f.kind != FileKind::drawing || drawings_surveyed) {
            read_into(f, options.tolerance, &s->board, &s->board, &s->drawing, f.dropped);
        }
        board_bounds.add_box(s->board.bounds);
        drawing_bounds.add_box(s->drawing.bounds);
        surveys.push_back(std::move(s));
    }
    const bool any_board =
        std::any_of(result.files.begin(), result.files.end(),
                    [](const ImportedFile& f) { return f.kind != FileKind::drawing; });
    const bool any_drawing =
        std::any_of(result.files.begin(), result.files.end(),
                    [](const ImportedFile& f) { return f.kind == FileKind::drawing; });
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
        ImportOutputFile& out =
            *outputs.emplace_back(std::make_unique<ImportOutputFile>(f.written));
        const bool read_once = f.kind == FileKind::drawing && !drawings_surveyed;
        Dropped again;
        try {
            if (f.kind == FileKind::gerber) {
                GerberWriter w(out, surveys[k]->board, board_place);
                // The survey knew no pen yet: what the pen cannot draw is told from this pass.
                CopperLayer copper(w, surveys[k]->board, options.tolerance, f.dropped);
                read_into(f, options.tolerance, &copper, nullptr, nullptr, again);
                copper.finish();
                w.finish();
            } else if (f.kind == FileKind::drill) {
                DrillWriter w(out, surveys[k]->board, board_place);
                read_into(f, options.tolerance, nullptr, &w, nullptr, again);
                w.finish();
            } else {
                DrawingWriter w(out, drawing_place);
                read_into(f, options.tolerance, nullptr, nullptr, &w,
                          read_once ? f.dropped : again);
                w.finish();
            }
        } catch (const ImportError& e) {
            const std::string what = e.what();
            const std::string name = f.source.filename().string() + ": ";
            throw ImportError(what.rfind(name, 0) == 0 ? what : name + what);
        }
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
        if (kind_in_job_dialect(kind, in.stream())) {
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
