// Any bytes as an Excellon drill file through the importer's reader, as a current file and as one
// in the jobs' dialect, and through the dialect check. Besides a normal end only the reader's own
// error is allowed, and every hole it hands on must be finite.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "finite_sinks.h"
#include "import/excellon_reader.h"
#include "import/import_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool job_dialect : {false, true}) {
        std::istringstream in(bytes);
        fuzzing::FiniteBoardSink sink;
        mirtak::Dropped dropped;
        try {
            mirtak::read_excellon(in, 0.01, job_dialect, sink, dropped);
        } catch (const mirtak::ImportError&) {
        }
    }
    std::istringstream in(bytes);
    mirtak::excellon_in_job_dialect(in);
    return 0;
}
