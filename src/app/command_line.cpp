/*
 * Carries argument bytes into QCommandLineParser as Latin-1 strings and its answers back out as
 * bytes. The constructor registers the options; parse must run before the query methods, which
 * read the result the parser holds. When the parser refuses the arguments, parse looks for the
 * fault in a fixed order: unknown option, missing value, unwanted value, then the parser's own
 * text. A separate function checks a folder on the disk.
 */
#include "app/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace mirtak {

namespace {

// Latin-1 gives bytes 0 to 255 the characters of the same numbers, so toLatin1 in as_bytes undoes
// this without loss; decoding as UTF-8 would damage names that are not valid UTF-8.
QString as_argument(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string as_bytes(const QString& argument) {
    return argument.toLatin1().toStdString();
}

std::vector<std::string> as_bytes(const QStringList& arguments) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& a : arguments) {
        out.push_back(as_bytes(a));
    }
    return out;
}

std::string with_dashes(const QString& name) {
    return (name.size() == 1 ? "-" : "--") + as_bytes(name);
}

}  // namespace

CommandLine::CommandLine(std::vector<Option> options, bool options_first)
    : options_(std::move(options)) {
    // One dash with several letters is a run of short options: -ab reads as -a -b.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    if (options_first) {
        parser_.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
    }
    for (const Option& o : options_) {
        QCommandLineOption option(o.names);
        if (o.takes_value) {
            option.setValueName(o.names.back());
        }
        parser_.addOption(option);
    }
}

std::string CommandLine::parse(const std::vector<std::string>& args, const std::string& unknown) {
    // The parser takes the first entry for the program's name and skips it, so an empty one holds
    // that place.
    QStringList arguments{QString()};
    for (const std::string& a : args) {
        arguments.push_back(as_argument(a));
    }
    if (parser_.parse(arguments)) {
        return {};
    }
    if (const QStringList names = parser_.unknownOptionNames(); !names.isEmpty()) {
        return unknown + " " + with_dashes(names.front());
    }
    // An option that takes a value was given as the last argument: it was seen once more than it
    // has values.
    const QStringList seen = parser_.optionNames();
    for (const Option& o : options_) {
        const auto times = std::count_if(
            seen.begin(), seen.end(), [&o](const QString& name) { return o.names.contains(name); });
        // `--dir a --dir` is seen twice but has one value, and 2 > 1. values() gathers what was
        // given under all the option's names, so asking by the first is enough.
        if (o.takes_value && times > parser_.values(o.names.front()).size()) {
            return with_dashes(o.names.back()) + " needs a value";
        }
    }
    // Else an option that takes none was given one, as --real-time=1 or -h=1.
    for (const std::string& a : args) {
        const std::size_t dashes = a.rfind("--", 0) == 0 ? 2 : a.rfind('-', 0) == 0 ? 1 : 0;
        const std::size_t eq = a.find('=');
        if (dashes == 0 || eq == std::string::npos) {
            continue;
        }
        // For --real-time=1, dashes is 2 and eq is 11, so the 9 characters between them are the
        // name.
        const QString name = as_argument(a.substr(dashes, eq - dashes));
        for (const Option& o : options_) {
            if (!o.takes_value && o.names.contains(name)) {
                return with_dashes(o.names.back()) + " takes no value";
            }
        }
    }
    // Anything else in the parser's own words.
    return as_bytes(parser_.errorText());
}

bool CommandLine::is_set(const QString& name) const {
    return parser_.isSet(name);
}

std::vector<std::string> CommandLine::values(const QString& name) const {
    return as_bytes(parser_.values(name));
}

std::optional<std::string> CommandLine::last_value(const QString& name) const {
    // Keeps an option that was not given apart from one given an empty value.
    if (!parser_.isSet(name)) {
        return std::nullopt;
    }
    return as_bytes(parser_.value(name));
}

std::vector<std::string> CommandLine::positional() const {
    return as_bytes(parser_.positionalArguments());
}

std::string folder_option_fault(const std::string& option,
                                const std::optional<std::string>& folder) {
    if (!folder) {
        return {};
    }
    std::error_code ec;
    // With `ec`, a failed lookup comes back as a status to test instead of an exception.
    const std::filesystem::file_status status = std::filesystem::status(*folder, ec);
    if (!std::filesystem::exists(status)) {
        return option + " " + *folder + ": no such folder";
    }
    if (!std::filesystem::is_directory(status)) {
        return option + " " + *folder + ": not a folder";
    }
    return {};
}

}  // namespace mirtak
