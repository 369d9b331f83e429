#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace mirtak {

// The options of a program's command line, read by QCommandLineParser and told in the programs'
// own words. An argument is bytes (a file name in any encoding): each byte travels through the
// parser as one character, so every value comes back exactly as it was given.
class CommandLine {
  public:
    struct Option {
        QStringList names;  // a one-letter name is the short form (-h)
        bool takes_value = false;
    };
    // With `options_first`, the first argument that is not an option and every one after it are
    // positional, dashes or not (the console's actions: `wait -1`).
    CommandLine(std::vector<Option> options, bool options_first);

    // Reads `args`, the program's name left out. Empty when they are good, else the first fault:
    // `unknown` and the option ("unknown option --frob"), "--dir needs a value" or
    // "--real-time takes no value".
    std::string parse(const std::vector<std::string>& args, const std::string& unknown);

    bool is_set(const QString& name) const;
    // The option's values in the order given, and the last of them, which is the one that counts.
    std::vector<std::string> values(const QString& name) const;
    std::optional<std::string> last_value(const QString& name) const;
    std::vector<std::string> positional() const;

  private:
    std::vector<Option> options_;
    QCommandLineParser parser_;
};

// What is wrong with a folder that `option` names: "--dir x: no such folder" or "--dir x: not a
// folder"; empty when it is a folder or was not given. A program checks it before it starts, as
// running on in a folder that is not there would take the form's defaults for the settings.
std::string folder_option_fault(const std::string& option,
                                const std::optional<std::string>& folder);

}  // namespace mirtak
