// Any bytes as a Gerber file through the importer's reader, as a current file and as one in the
// jobs' dialect, and through the dialect check; then as the importer writes a layer: surveyed,
// placed at 0,0 and cut by its clear objects on the way to the writer, into an output that is
// never put in place. Besides a normal end only the importer's own errors are allowed, and
// everything the reader hands on must be finite.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "finite_sinks.h"
#include "import/board_writer.h"
#include "import/copper_layer.h"
#include "import/gerber_reader.h"
#include "import/import_error.h"
#include "import/output_file.h"

namespace {

void write_layer(const std::string& bytes) {
    mirtak::BoardSurvey survey;
    mirtak::Dropped dropped;
    std::istringstream first(bytes);
    mirtak::read_gerber(first, 0.01, false, survey, dropped);
    mirtak::Placement placement;
    if (!survey.bounds.empty()) {
        placement.dx = -survey.bounds.min_x;
        placement.dy = -survey.bounds.min_y;
    }
    // Destroyed without commit: it leaves nothing in the folder.
    mirtak::ImportOutputFile out(std::filesystem::temp_directory_path() / "fuzz_import_gerber.gbr");
    mirtak::GerberWriter writer(out, survey, placement);
    mirtak::CopperLayer copper(writer, survey, 0.01, dropped);
    std::istringstream second(bytes);
    mirtak::Dropped again;
    mirtak::read_gerber(second, 0.01, false, copper, again);
    copper.finish();
    writer.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool job_dialect : {false, true}) {
        std::istringstream in(bytes);
        fuzzing::FiniteBoardSink sink;
        mirtak::Dropped dropped;
        try {
            mirtak::read_gerber(in, 0.01, job_dialect, sink, dropped);
        } catch (const mirtak::ImportError&) {
        }
    }
    try {
        write_layer(bytes);
    } catch (const mirtak::ImportError&) {
    }
    std::istringstream in(bytes);
    mirtak::gerber_in_job_dialect(in);
    return 0;
}
