/*
 * Turns the window program's arguments into its options, with CommandLine splitting them first and
 * the values checked afterwards. The first error ends the parse and leaves the remaining options
 * at their defaults, so the error text has to be read before the options are used. At most one
 * plain word is taken, as the file to open.
 */
#include "ui/cnc_options.h"

#include "app/command_line.h"
#include "app/direct_base_option.h"

namespace mirtak {

const char* const CNC_USAGE =
    "usage: mirtak-cnc [--port auto|sim|ppdev|direct|driver] [--base ADDRESS] [--dir DIR]\n"
    "                  [--port-log FILE] [--dxf FILE] [--inline-motion]\n"
    "                  [--sim-motor [AXIS=]START,ACCEL,MAX]... [FILE]\n"
    "  FILE        a DXF drawing, Gerber or drill file, opened on its tab as if chosen there\n"
    "  --port      the parallel port channel (auto: ppdev when a port opens, else the simulated\n"
    "              machine)\n"
    "  --base      with --port direct: the base I/O address of a port beside $3BC, $378 and\n"
    "              $278, such as a PCI card's 0xE010\n"
    "  --dir       the folder of cfg.ini and rez.ini (default: the program's folder if it holds\n"
    "              a cfg.ini, else ~/.config/mirtak-cnc)\n"
    "  --port-log  writes every port access: nanoseconds since start, W or R, address, value\n"
    "  --dxf       the DXF file put into the drawing tab's file name\n"
    "  --inline-motion  makes the steps on the window's own thread between its events, as\n"
    "              without a motion thread (the default makes them on a thread of their own,\n"
    "              which painting cannot hold back)\n"
    "  --sim-motor the simulated machine's motors (or AXIS's: X, Y or Z) lose the steps that\n"
    "              come faster than a motor of this start speed (mm/s), acceleration (mm/s²)\n"
    "              and maximum speed (mm/s) follows; the work table counts them\n"
    "  -h, --help  prints this help and exits\n"
    "  --version   prints the version and exits\n";

ParsedCncOptions parse_cnc_options(const std::vector<std::string>& args) {
    ParsedCncOptions parsed;
    CncOptions& o = parsed.options;
    CommandLine line({{{"h", "help"}},
                      {{"version"}},
                      {{"port"}, true},
                      {{"base"}, true},
                      {{"dir"}, true},
                      {{"port-log"}, true},
                      {{"dxf"}, true},
                      {{"inline-motion"}},
                      {{"sim-motor"}, true}},
                     false);
    parsed.error = line.parse(args, "unknown argument");
    // Looked at only when the parse succeeded, so its error is not overwritten. The message names
    // the second word: "a.dxf b.dxf" reports b.dxf.
    if (parsed.error.empty() && line.positional().size() > 1) {
        parsed.error = "one FILE at most: " + line.positional()[1];
    }
    if (!parsed.error.empty()) {
        return parsed;
    }
    // Neither flag ends the parse here, so a wrong value further on still gives an error beside
    // --help or --version.
    o.help = line.is_set("help");
    o.version = line.is_set("version");
    // Every given value is checked and the last one stays: "--port sim --port direct" leaves
    // direct.
    for (const std::string& value : line.values("port")) {
        const std::optional<PortChoice> choice = parse_port_choice(value);
        if (!choice) {
            parsed.error = "unknown port channel " + value;
            return parsed;
        }
        o.port = *choice;
    }
    // Runs after the loop above because it is passed the port chosen there.
    parsed.error = read_direct_base(line, o.port, o.direct_base);
    if (!parsed.error.empty()) {
        return parsed;
    }
    o.dir = line.last_value("dir");
    o.port_log = line.last_value("port-log");
    o.dxf = line.last_value("dxf");
    // Without a plain word o.file keeps its default; front() on the empty list would be undefined.
    if (!line.positional().empty()) {
        o.file = line.positional().front();
    }
    o.inline_motion = line.is_set("inline-motion");
    for (const std::string& value : line.values("sim-motor")) {
        // Each repeat works on the same o.motors, and the first one that fails ends the parse.
        parsed.error = add_sim_motor(value, o.motors);
        if (!parsed.error.empty()) {
            return parsed;
        }
    }
    return parsed;
}

}  // namespace mirtak
