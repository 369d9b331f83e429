// Any bytes as an Excellon drill file through the importer: its survey and the choice of a
// reading (no pads to weigh it against), the reader in the jobs' dialect and in two formats for
// what the file leaves unsaid, and the dialect check. Besides a normal end only the importer's
// own errors are allowed, and every hole the reader hands on must be finite.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "finite_sinks.h"
#include "import/drill_reading.h"
#include "import/excellon_reader.h"
#include "import/excellon_survey.h"
#include "import/import_error.h"
#include "import/pad_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::istringstream in(bytes);
        const mirtak::ExcellonSurvey survey = mirtak::survey_excellon(in);
        const mirtak::PadShapes no_pads;
        mirtak::choose_drill_reading(
            "fuzz.drl", survey, [&]() -> const mirtak::PadShapes& { return no_pads; }, std::nullopt,
            0.01);
    } catch (const mirtak::ImportError&) {
    }
    const mirtak::DrillReading readings[] = {
        {true, {}},
        {false, {}},
        {false, {true, 2, 4, true}},
    };
    for (const mirtak::DrillReading& reading : readings) {
        std::istringstream in(bytes);
        fuzzing::FiniteBoardSink sink;
        mirtak::Dropped dropped;
        try {
            mirtak::read_excellon(in, 0.01, reading, sink, dropped);
        } catch (const mirtak::ImportError&) {
        }
    }
    std::istringstream in(bytes);
    mirtak::excellon_in_job_dialect(in);
    return 0;
}
