// mirtak-import: today's CAD and PCB files rewritten into the dialects the jobs read.

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/import_command_line.h"
#include "import/importer.h"

// Parses the arguments, answers a request for help or the version without importing, and otherwise
// imports the files and prints the report line by line. Messages about failures go to standard
// error, and the exit code tells them apart: 2 for a bad command line, 1 for an import that threw,
// 0 for success.
int main(int argc, char** argv) {
    using namespace mirtak;
    ImportCommand command;
    try {
        command = parse_import_command(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "mirtak-import: " << e.what() << "\n" << IMPORT_USAGE;
        return 2;
    }
    if (command.help) {
        std::cout << IMPORT_USAGE;
        return 0;
    }
    if (command.version) {
        std::cout << "mirtak-import " << MIRTAK_VERSION << "\n";
        return 0;
    }
    try {
        const ImportResult result = import_files(command.files, command.out_dir, command.options);
        for (const std::string& line : import_report(result)) {
            std::cout << line << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "mirtak-import: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
