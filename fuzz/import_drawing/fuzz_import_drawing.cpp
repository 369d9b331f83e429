// Any bytes as a DXF drawing through the importer's reader (the system's DXF library underneath)
// and through the dialect check. Besides a normal end only the reader's own error is allowed, and
// everything it hands on must be finite.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "finite_sinks.h"
#include "import/drawing_reader.h"
#include "import/import_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        fuzzing::FiniteDrawingSink sink;
        mirtak::Dropped dropped;
        try {
            mirtak::read_drawing(in, 0.01, sink, dropped);
        } catch (const mirtak::ImportError&) {
        }
    }
    std::istringstream in(bytes);
    mirtak::drawing_in_job_dialect(in);
    return 0;
}
