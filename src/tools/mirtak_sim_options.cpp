/*
 * Turns the console's argument list into the options and the ordered list of actions for a
 * session. CommandLine first sorts the arguments into options and plain words; the options are
 * then checked one after another, and the words are read in pairs as an action and its argument.
 * The first error ends the parse with its text in the error field, leaving the options filled only
 * up to that point, so a caller has to look at the error before using them.
 */
#include "tools/mirtak_sim_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/command_line.h"
#include "app/direct_base_option.h"

namespace mirtak {

// Written by hand, apart from the option table in parse_sim_options: an option added there is
// accepted but stays missing from the help until it gets its lines here.
const char* const SIM_USAGE =
    "usage: mirtak-sim [OPTION]... ACTION...\n"
    "The operator's actions on the main window, without a screen.\n"
    "  --dir DIR                    folder of cfg.ini and rez.ini (default: the executable's if\n"
    "                               it holds a cfg.ini, else ~/.config/mirtak-cnc)\n"
    "  --port auto|sim|ppdev|direct|driver\n"
    "                               port channel (default auto: ppdev when a port opens, else\n"
    "                               the simulated machine)\n"
    "  --base ADDRESS               with --port direct: the base I/O address of a port beside\n"
    "                               $3BC, $378 and $278, such as a PCI card's 0xE010\n"
    "  --real-time                  pace the steps on the real clock (default: a virtual one)\n"
    "  --set NAME=VALUE             give a control a value before the actions (repeatable)\n"
    "  --import                     a file of today's CAD or PCB programs in name_files or\n"
    "                               Edit15 is imported into imported/ beside it and taken\n"
    "                               instead, as the window offers when a file is chosen\n"
    "  --estimate                   \"Рисовать\" and \"Сверлить\" count their job's steps and\n"
    "                               time instead of moving; the figures end the output\n"
    "  --port-log FILE              write every port access to FILE\n"
    "  --trace FILE.png             write the work table picture to FILE.png at the end\n"
    "  --preview FILE.png           write the preview window's picture to FILE.png at the end\n"
    "  --report FILE.json           write what the simulated machine measured at the end: steps\n"
    "                               per axis, work and travel length, lifts, switch trips,\n"
    "                               faults, spindle and time (the simulated machine only)\n"
    "  --machine-path FILE.svg      draw every step the simulated machine made into FILE.svg at\n"
    "                               the end: work red, travel grey, the table and a 10 mm grid\n"
    "                               (the simulated machine only)\n"
    "  --sim-switches X-,Y-,Z-,MAX  switch places in mm on the simulated machine\n"
    "  --sim-motor [AXIS=]START,ACCEL,MAX\n"
    "                               the simulated motors (or AXIS's: X, Y or Z) lose the steps\n"
    "                               that come faster than a motor of this start speed (mm/s),\n"
    "                               acceleration (mm/s²) and maximum speed (mm/s) follows; the\n"
    "                               summary counts them (repeatable; default: no step is lost)\n"
    "  -h, --help                   print this help and exit\n"
    "  --version                    print the version and exit\n"
    "ACTION:  click CONTROL | key CHAR|Enter|Esc | answer yes|no | wait MS\n"
    "A click on an edit puts the focus in it, where a key then goes (Enter in E_gcode_line\n"
    "runs the G-code block typed there); Esc stops the motion that runs.\n"
    "Each question the actions meet takes the next answer in the order given; a question left\n"
    "without one is answered no.\n";

namespace {

// A plain decimal with a dot, as the command line gives it (locale-independent).
std::optional<double> parse_mm(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so ptr shows whether the whole
    // text was a number: "12.5mm" stops at the m and is refused, as is an empty text. It also
    // reads "inf" and "nan", which isfinite turns away.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<SimSwitches> parse_switches(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    // getline gives no last field when the text ends in the separator, so "-20,-20,-5," would come
    // out as three fields; the added comma makes the empty fourth one count. An empty text becomes
    // one empty field and fails the count below.
    std::istringstream in(text + ",");
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (fields.size() != 4) {
        return std::nullopt;
    }
    SimSwitches sw;
    for (std::size_t i = 0; i < 4; ++i) {
        // Stays unset for an empty field, which means no switch there: ",,-5,100" sets only Z- and
        // the common upper one.
        SwitchPlace place;
        if (!fields[i].empty()) {
            place = parse_mm(fields[i]);
            if (!place) {
                return std::nullopt;
            }
        }
        (i < 3 ? sw.negative[i] : sw.upper) = place;
    }
    return sw;
}

std::optional<long long> parse_ms(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Takes 0 to 1,000,000,000 ms, about eleven and a half days. "1.5" stops at the dot, "-5" is
    // read and then refused by its sign, and a number too large for long long comes back as an
    // error in ec.
    if (ec != std::errc{} || ptr != end || value < 0 || value > 1'000'000'000) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ParsedOptions parse_sim_options(const std::vector<std::string>& args) {
    ParsedOptions out;
    SimOptions& o = out.options;
    // An entry marked true takes a value; the others are plain switches.
    CommandLine line({{{"h", "help"}},
                      {{"version"}},
                      {{"real-time"}},
                      {{"import"}},
                      {{"estimate"}},
                      {{"dir"}, true},
                      {{"port"}, true},
                      {{"base"}, true},
                      {{"set"}, true},
                      {{"port-log"}, true},
                      {{"trace"}, true},
                      {{"preview"}, true},
                      {{"report"}, true},
                      {{"machine-path"}, true},
                      {{"sim-switches"}, true},
                      {{"sim-motor"}, true}},
                     true);
    out.error = line.parse(args, "unknown option");
    if (!out.error.empty()) {
        return out;
    }
    o.help = line.is_set("help");
    o.version = line.is_set("version");
    // Help and version end the parse here, before option values are checked: "--help --port
    // nonsense" gives no error, while an option missing from the table has already failed above.
    if (o.help || o.version) {
        return out;
    }
    o.real_time = line.is_set("real-time");
    o.import = line.is_set("import");
    o.estimate = line.is_set("estimate");
    o.dir = line.last_value("dir");
    // Each repeat is checked and the last one stays, so a wrong earlier value is refused even when
    // a good one follows.
    for (const std::string& v : line.values("port")) {
        const auto choice = parse_port_choice(v);
        if (!choice) {
            out.error = "--port takes auto, sim, ppdev or direct, not " + v;
            return out;
        }
        o.port = *choice;
    }
    // Has to follow the --port loop, because it is handed the channel that loop settled on.
    out.error = read_direct_base(line, o.port, o.direct_base);
    if (!out.error.empty()) {
        return out;
    }
    for (const std::string& v : line.values("set")) {
        // The first = divides name from value, so "Edit1=a=b" gives the value "a=b" and "Edit1="
        // an empty one; a missing name is refused.
        const auto eq = v.find('=');
        if (eq == std::string::npos || eq == 0) {
            out.error = "--set takes NAME=VALUE, not " + v;
            return out;
        }
        o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
    o.port_log = line.last_value("port-log");
    o.trace = line.last_value("trace");
    o.preview = line.last_value("preview");
    o.report = line.last_value("report");
    o.machine_path = line.last_value("machine-path");
    for (const std::string& v : line.values("sim-switches")) {
        // A repeat replaces all four places rather than merging with the earlier ones.
        o.switches = parse_switches(v);
        if (!o.switches) {
            out.error = "--sim-switches takes four mm values X-,Y-,Z-,MAX (empty: none), not " + v;
            return out;
        }
    }
    for (const std::string& v : line.values("sim-motor")) {
        out.error = add_sim_motor(v, o.motors);
        if (!out.error.empty()) {
            return out;
        }
    }
    const std::vector<std::string> words = line.positional();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& verb = words[i];
        // Tested before the verb itself, so a lone unknown word is reported as needing an
        // argument.
        if (i + 1 >= words.size()) {
            out.error = "action " + verb + " needs an argument";
            return out;
        }
        // Steps onto the argument, and the loop's own increment then moves to the next verb: in
        // "click Button1 wait 50" the verbs are at 0 and 2.
        const std::string& arg = words[++i];
        SimAction action;
        if (verb == "click") {
            action.kind = SimAction::Kind::Click;
            action.control = arg;
        } else if (verb == "key") {
            // size() counts bytes, so a character that takes two in UTF-8, such as a Cyrillic
            // letter, is refused; so is an empty argument.
            if (arg != "Enter" && arg != "Esc" && arg.size() != 1) {
                out.error = "key takes one character, Enter or Esc, not " + arg;
                return out;
            }
            action.kind = SimAction::Kind::Key;
            action.key = arg == "Enter" ? kEnterKey : arg == "Esc" ? kEscKey : arg[0];
        } else if (verb == "answer") {
            if (arg != "yes" && arg != "no") {
                out.error = "answer takes yes or no, not " + arg;
                return out;
            }
            action.kind = SimAction::Kind::Answer;
            action.yes = arg == "yes";
        } else if (verb == "wait") {
            const auto ms = parse_ms(arg);
            if (!ms) {
                out.error = "wait takes a whole number of ms, not " + arg;
                return out;
            }
            action.kind = SimAction::Kind::Wait;
            action.ms = *ms;
        } else {
            out.error = "unknown action " + verb;
            return out;
        }
        o.actions.push_back(action);
    }
    return out;
}

}  // namespace mirtak
