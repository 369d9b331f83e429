#include "tools/mirtak_sim_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace mirtak {

const char* const SIM_USAGE =
    "usage: mirtak-sim [OPTION]... ACTION...\n"
    "The operator's actions on the main window, without a screen.\n"
    "  --dir DIR                    folder of cfg.ini and rez.ini (default: the executable's)\n"
    "  --port auto|sim|ppdev|direct|driver\n"
    "                               port channel (default auto: ppdev when a port opens, else\n"
    "                               the simulated machine)\n"
    "  --real-time                  pace the steps on the real clock (default: a virtual one)\n"
    "  --set NAME=VALUE             give a control a value before the actions (repeatable)\n"
    "  --port-log FILE              write every port access to FILE\n"
    "  --trace FILE.png             write the work table picture to FILE.png at the end\n"
    "  --preview FILE.png           write the preview window's picture to FILE.png at the end\n"
    "  --sim-switches X-,Y-,Z-,MAX  switch places in mm on the simulated machine\n"
    "  -h, --help                   print this help and exit\n"
    "  --version                    print the version and exit\n"
    "ACTION:  click CONTROL | key CHAR | answer yes|no | wait MS\n";

namespace {

// A plain decimal with a dot, as the command line gives it (locale-independent).
std::optional<double> parse_mm(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<SimSwitches> parse_switches(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text + ",");
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (fields.size() != 4) {
        return std::nullopt;
    }
    SimSwitches sw;
    for (std::size_t i = 0; i < 4; ++i) {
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
    if (ec != std::errc{} || ptr != end || value < 0 || value > 1'000'000'000) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ParsedOptions parse_sim_options(const std::vector<std::string>& args) {
    ParsedOptions out;
    SimOptions& o = out.options;
    std::size_t i = 0;
    auto value_of = [&](const std::string& option) -> std::optional<std::string> {
        if (i + 1 >= args.size()) {
            out.error = option + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };
    for (; i < args.size() && args[i].rfind("-", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return out;
        }
        if (a == "--version") {
            o.version = true;
            return out;
        }
        if (a == "--real-time") {
            o.real_time = true;
            continue;
        }
        if (a != "--dir" && a != "--port" && a != "--set" && a != "--port-log" && a != "--trace" &&
            a != "--preview" && a != "--sim-switches") {
            out.error = "unknown option " + a;
            return out;
        }
        const auto v = value_of(a);
        if (!v) {
            return out;
        }
        if (a == "--dir") {
            o.dir = *v;
        } else if (a == "--port") {
            const auto choice = parse_port_choice(*v);
            if (!choice) {
                out.error = "--port takes auto, sim, ppdev or direct, not " + *v;
                return out;
            }
            o.port = *choice;
        } else if (a == "--set") {
            const auto eq = v->find('=');
            if (eq == std::string::npos || eq == 0) {
                out.error = "--set takes NAME=VALUE, not " + *v;
                return out;
            }
            o.sets.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (a == "--port-log") {
            o.port_log = *v;
        } else if (a == "--trace") {
            o.trace = *v;
        } else if (a == "--preview") {
            o.preview = *v;
        } else {
            o.switches = parse_switches(*v);
            if (!o.switches) {
                out.error =
                    "--sim-switches takes four mm values X-,Y-,Z-,MAX (empty: none), not " + *v;
                return out;
            }
        }
    }
    for (; i < args.size(); ++i) {
        const std::string& verb = args[i];
        if (i + 1 >= args.size()) {
            out.error = "action " + verb + " needs an argument";
            return out;
        }
        const std::string& arg = args[++i];
        SimAction action;
        if (verb == "click") {
            action.kind = SimAction::Kind::Click;
            action.control = arg;
        } else if (verb == "key") {
            if (arg.size() != 1) {
                out.error = "key takes one character, not " + arg;
                return out;
            }
            action.kind = SimAction::Kind::Key;
            action.key = arg[0];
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
