#include "ui/cnc_options.h"

namespace mirtak {

const char* const CNC_USAGE =
    "usage: mirtak-cnc [--port auto|sim|ppdev|direct|driver] [--dir DIR] [--port-log FILE]\n"
    "                  [--dxf FILE]\n"
    "  --port      the parallel port channel (auto: ppdev when a port opens, else the simulated\n"
    "              machine)\n"
    "  --dir       the folder of cfg.ini and rez.ini (default: the program's folder)\n"
    "  --port-log  writes every port access: nanoseconds since start, W or R, address, value\n"
    "  --dxf       the DXF file put into the drawing tab's file name\n";

ParsedCncOptions parse_cnc_options(const std::vector<std::string>& args) {
    ParsedCncOptions parsed;
    CncOptions& o = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a != "--port" && a != "--dir" && a != "--port-log" && a != "--dxf") {
            parsed.error = "unknown argument " + a;
            return parsed;
        }
        if (i + 1 >= args.size()) {
            parsed.error = a + " needs a value";
            return parsed;
        }
        const std::string& value = args[++i];
        if (a == "--port") {
            const std::optional<PortChoice> choice = parse_port_choice(value);
            if (!choice) {
                parsed.error = "unknown port channel " + value;
                return parsed;
            }
            o.port = *choice;
        } else if (a == "--dir") {
            o.dir = value;
        } else if (a == "--port-log") {
            o.port_log = value;
        } else {
            o.dxf = value;
        }
    }
    return parsed;
}

}  // namespace mirtak
