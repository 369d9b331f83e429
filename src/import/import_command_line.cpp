/*
 * Turns the command line into an ImportCommand and a finished ImportResult into lines of text for
 * the user. Parsing is one pass over the arguments: an option that needs a value takes the next
 * argument, and what is not an option is collected in order, to be split into output folder and
 * input files only after the loop. Nothing here opens a file or prints; arguments refused here end
 * in std::invalid_argument, and the report comes back as strings.
 */
#include "import/import_command_line.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace mirtak {
namespace {

// The number must fill the whole text: from_chars has to stop exactly at the end, so "0.1mm" and
// "0.1 " are refused just as an empty text is. The decimal sign is a point whatever the locale.
double number_of(const std::string& text, const std::string& option) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) {
        throw std::invalid_argument(option + ": not a number: " + text);
    }
    return v;
}

std::string millimetres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

ImportCommand parse_import_command(const std::vector<std::string>& args) {
    ImportCommand c;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not looked at again as an option; call it
        // once per option. The value may start with a dash, which lets "--offset -5,2.5" through.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument(a + " needs a value");
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--origin") {
            const std::string& v = value();
            if (v != "keep" && v != "zero") {
                throw std::invalid_argument("--origin: keep or zero, not " + v);
            }
            // Set only when the option is given; left unset, import_files takes zero for board
            // files and keep for drawings.
            c.options.origin_zero = v == "zero";
        } else if (a == "--offset") {
            const std::string& v = value();
            // Splits at the first comma: "-5,2.5" gives -5 and 2.5, while in "1,2,3" the second
            // part "2,3" is refused by number_of.
            const std::size_t comma = v.find(',');
            if (comma == std::string::npos) {
                throw std::invalid_argument("--offset: DX,DY, not " + v);
            }
            c.options.offset = {number_of(v.substr(0, comma), a),
                                number_of(v.substr(comma + 1), a)};
        } else if (a == "--mirror-x") {
            c.options.mirror_x = true;
        } else if (a == "--tolerance") {
            c.options.tolerance = number_of(value(), a);
            // Written as a negation so that NaN, which from_chars accepts as "nan", is refused
            // too.
            if (!(c.options.tolerance > 0)) {
                throw std::invalid_argument("--tolerance must be above 0");
            }
        } else if (a == "--pen") {
            const double pen = number_of(value(), a);
            if (!(pen > 0)) {
                throw std::invalid_argument("--pen must be above 0");
            }
            c.options.pen = pen;
        } else if (a == "--drill-format") {
            c.options.drill_format = parse_drill_format(value());
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            throw std::invalid_argument("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // Has to come before the count of positional arguments, or "--help" alone would be refused.
    if (c.help || c.version) {
        return c;
    }
    if (positional.size() < 2) {
        throw std::invalid_argument("OUT_DIR and at least one FILE are needed");
    }
    c.out_dir = positional.front();
    c.files.assign(positional.begin() + 1, positional.end());
    return c;
}

std::vector<std::string> import_report(const ImportResult& result) {
    std::vector<std::string> lines;
    for (const ImportedFile& f : result.files) {
        lines.push_back("записан " + f.written.string() + " (" + file_kind_row(f.kind).name +
                        (f.job_dialect ? ", уже в формате заданий" : "") + ") из " +
                        f.source.string());
    }
    // A group that had no files was never placed, so its offset would mean nothing and gets no
    // line.
    if (result.board.used) {
        lines.push_back("смещение платы: X " + millimetres(result.board.offset.x) + " Y " +
                        millimetres(result.board.offset.y) + " мм");
    }
    if (result.drawings.used) {
        lines.push_back("смещение чертежей: X " + millimetres(result.drawings.offset.x) + " Y " +
                        millimetres(result.drawings.offset.y) + " мм");
    }
    for (const ImportedFile& f : result.files) {
        for (const std::string& note : f.notes) {
            lines.push_back(f.source.filename().string() + ": " + note);
        }
        for (const auto& [kind, count] : f.dropped.kinds()) {
            lines.push_back(f.source.filename().string() + ": не перенесено: " + kind + " — " +
                            std::to_string(count));
        }
        for (const auto& [kind, count] : f.dropped.projected()) {
            lines.push_back(f.source.filename().string() +
                            ": наклонено к плоскости XY, перенесена проекция: " + kind + " — " +
                            std::to_string(count));
        }
    }
    return lines;
}

}  // namespace mirtak
