// Any bytes as files given to the importer together, as mirtak-import gives them: the kind told
// from the bytes, read, placed and written into a folder of this process's own. A form feed
// splits the input into two files (a layer and its drill file, say); the last byte chooses the
// options. Allowed are a normal end and the importer's own errors with nothing written at all.
// A normal end writes one file for each input and nothing beside them, each of its input's kind,
// in the jobs' dialect (so never offered for import again) and read by its jobs without a
// conversion error. The window's question whether a file needs the import is asked of each input
// too. The outputs stay small by the importer's own bound on a written file, which the fuzz build
// makes a few megabytes.
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/platform_error.h"
#include "import/file_kind.h"
#include "import/import_command_line.h"
#include "import/import_error.h"
#include "import/importer.h"
#include "job_readers/dxf_reader.h"
#include "job_readers/gerber_interpreter.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "mirtak-fuzz-import-";

fs::path work_folder;

void remove_work_folder() {
    std::error_code ec;
    fs::remove_all(work_folder, ec);
}

// The folders of runs that ended without removing theirs (a finding, a kill): their process is
// gone.
void remove_folders_of_ended_runs() {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kFolderPrefix)) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + kFolderPrefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            fs::remove_all(entry.path(), ec);
        }
    }
}

void write_input(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::abort();
    }
}

mirtak::ImportOptions options_of(std::uint8_t choice) {
    mirtak::ImportOptions o;
    o.mirror_x = (choice & 1) != 0;
    switch ((choice >> 1) & 3) {
        case 1:
            o.origin_zero = true;
            break;
        case 2:
            o.origin_zero = false;
            break;
        default:
            break;
    }
    if ((choice & 8) != 0) {
        // Lifts a board program's page (Y below 0) onto the table.
        o.offset = {150, 150};
    }
    o.tolerance = (choice & 16) != 0 ? 0.1 : 0.01;
    return o;
}

class NullGrid : public mirtak::ApertureGrid {
  public:
    void set_cell(int, int, const std::string&) override {}
};

class NullGerberSink : public mirtak::GerberSink {
  public:
    void select_aperture(mirtak::GerberInterpreter&, int) override {}
    void stroke(mirtak::GerberInterpreter&) override {}
    void circle(mirtak::GerberInterpreter&) override {}
    void move(mirtak::GerberInterpreter&) override {}
    void flash(mirtak::GerberInterpreter&, const mirtak::ApertureEntry&) override {}
    void hole(mirtak::GerberInterpreter&) override {}
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the jobs make of a written file: the Gerber job or the drill run with its apertures loaded,
// the plotting, relief and drilling jobs' readings of a drawing. A ConversionError leaves here.
void read_as_the_jobs_do(const mirtak::ImportedFile& f, const std::string& text) {
    if (mirtak::file_kind_row(f.kind).board) {
        mirtak::GerberInterpreter gbr;
        NullGerberSink sink;
        NullGrid grid;
        gbr.sink = &sink;
        std::istringstream apertures(text);
        gbr.get_app(apertures, grid);
        gbr.gbr_mode = f.kind == mirtak::FileKind::drill ? mirtak::GbrMode::drill_run
                                                         : mirtak::GbrMode::gerber_run;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() != '%') {
                gbr.out_str(line);
            }
        }
        return;
    }
    for (const auto& options : {mirtak::dxf_plotting_options(), mirtak::dxf_relief_options(),
                                mirtak::dxf_drilling_options()}) {
        std::istringstream in(text);
        mirtak::read_dxf(in, options, [](const mirtak::DxfEntity&) {});
    }
}

void check_written(const mirtak::ImportedFile& f) {
    if (!fs::is_regular_file(f.written)) {
        std::abort();
    }
    const std::string text = contents(f.written);
    if (mirtak::guess_file_kind(text, f.written) != f.kind ||
        mirtak::kind_needing_import(f.written)) {
        std::abort();
    }
    read_as_the_jobs_do(f, text);
}

std::size_t files_in(const fs::path& folder) {
    std::size_t n = 0;
    if (fs::exists(folder)) {
        for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) {
            ++n;
        }
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    remove_folders_of_ended_runs();
    work_folder =
        fs::temp_directory_path() / (std::string(kFolderPrefix) + std::to_string(getpid()));
    remove_work_folder();
    fs::create_directories(work_folder / "in");
    std::atexit(remove_work_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\f');
    std::vector<fs::path> inputs{work_folder / "in" / "a"};
    write_input(inputs[0], bytes.substr(0, split));
    if (split != std::string_view::npos) {
        inputs.push_back(work_folder / "in" / "b");
        write_input(inputs[1], bytes.substr(split + 1));
    }
    const fs::path out = work_folder / "out";
    try {
        const mirtak::ImportResult result =
            mirtak::import_files(inputs, out, options_of(size > 0 ? data[size - 1] : 0));
        mirtak::import_report(result);
        for (const mirtak::ImportedFile& f : result.files) {
            check_written(f);
        }
        if (files_in(out) != inputs.size()) {
            std::abort();
        }
    } catch (const mirtak::ImportError&) {
        if (files_in(out) != 0) {
            std::abort();
        }
    } catch (const mirtak::FileError&) {
        if (files_in(out) != 0) {
            std::abort();
        }
    }
    for (const fs::path& input : inputs) {
        mirtak::kind_needing_import(input);
    }
    fs::remove_all(out);
    for (const fs::path& input : inputs) {
        fs::remove(input);
    }
    return 0;
}
