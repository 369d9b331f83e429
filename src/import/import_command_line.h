#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "import/importer.h"

namespace mirtak {

inline constexpr const char* IMPORT_USAGE =
    "usage: mirtak-import [--origin keep|zero] [--offset DX,DY] [--mirror-x] [--tolerance MM]\n"
    "                     [--drill-format mm|inch,I.D,LZ|TZ] [--pen MM] OUT_DIR FILE...\n"
    "       mirtak-import --help | -h | --version\n"
    "Rewrites DXF drawings, Gerber files and Excellon drill files into the dialects the jobs\n"
    "read, each into OUT_DIR under its own name with .dxf, .gbr or .drl. Files given together\n"
    "share one offset: --origin zero (the default for Gerber and drill files) moves their\n"
    "lower-left corner to 0,0, --origin keep (the default for drawings) keeps the coordinates.\n"
    "--offset adds DX,DY mm after that; --mirror-x mirrors about the board's vertical centre\n"
    "line (the bottom side); --tolerance is the largest chord error of arcs and curves\n"
    "(default 0.01 mm). A drill file that does not state its number format is read in the\n"
    "reading that puts the most holes on the pads of the Gerber files given with it;\n"
    "--drill-format gives what it leaves unsaid (inch,2.4,TZ: inches, 2 integer and 4 decimal\n"
    "digits, trailing zeros kept). --pen is the width of the line that draws a board's pads\n"
    "and filled areas round, inside their edge (default: each layer's finest round aperture).\n";

struct ImportCommand {
    ImportOptions options;
    std::filesystem::path out_dir;
    std::vector<std::filesystem::path> files;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with the reason for an argument that does not fit.
ImportCommand parse_import_command(const std::vector<std::string>& args);

// The report of an import: one line per file written, the offset of each group, and one line per
// kind of element that was left out, with its count.
std::vector<std::string> import_report(const ImportResult& result);

}  // namespace mirtak
