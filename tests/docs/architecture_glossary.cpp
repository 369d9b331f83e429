// The glossary of the controls in ARCHITECTURE.md, made from the controls' own declarations: each
// control of the windows that list them, where it sits, its purpose and the files that do it.
// Checks that the declarations say all of that, that each file named exists and names the
// control, and that the glossary's table is the one they make; with --update, writes the table.
//
// usage: architecture_glossary SOURCE_DIR [--update]

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms.h"

namespace mirtak {
namespace {

constexpr std::string_view kBegin =
    "<!-- The controls' rows are made from their declarations by tests/docs/update.sh. -->\n";
constexpr std::string_view kEnd = "<!-- The end of the controls' rows. -->\n";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> split_files(std::string_view files) {
    std::vector<std::string> out;
    while (!files.empty()) {
        const std::size_t comma = files.find(", ");
        out.emplace_back(files.substr(0, comma));
        files = comma == std::string_view::npos ? std::string_view{} : files.substr(comma + 2);
    }
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Whether the text names the control: its name standing alone or opening a handler's name
// (CheckBox10, CheckBox10Click, but not CheckBox100 or CheckBox10_x), or a run of numbered
// controls that holds it ("Gauge2..Gauge9" names Gauge5). Control names are letters, digits and
// underscores, so they stand in a pattern as they are.
bool names_control(const std::string& text, const std::string& name) {
    if (std::regex_search(text, std::regex("(^|[^A-Za-z0-9_])" + name + "($|[^a-z0-9_])"))) {
        return true;
    }
    const std::size_t digits = name.find_last_not_of("0123456789") + 1;
    if (digits == name.size()) {
        return false;
    }
    const std::string prefix = name.substr(0, digits);
    const int number = std::stoi(name.substr(digits));
    const std::regex run("(^|[^A-Za-z0-9_])" + prefix + "([0-9]+)\\.\\." + prefix + "([0-9]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), run);
         it != std::sregex_iterator(); ++it) {
        if (std::stoi((*it)[2]) <= number && number <= std::stoi((*it)[3])) {
            return true;
        }
    }
    return false;
}

// "Form1", or the window and the pages the control sits on: "Form1, По программе / AutoCAD DXF".
std::string place_text(std::string_view window, const Control& c) {
    std::vector<std::string> pages;
    for (Place at = c.place(); at.pages != nullptr; at = at.pages->place()) {
        pages.insert(pages.begin(),
                     trimmed(at.pages->pages().at(static_cast<std::size_t>(at.page))));
    }
    std::string text(window);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        text += (i == 0 ? ", " : " / ") + pages[i];
    }
    return text;
}

// The words the operator reads on or beside the control, where it has fixed ones.
std::string caption_of(const Control& c) {
    if (const auto* button = dynamic_cast<const Button*>(&c)) {
        return button->caption();
    }
    if (const auto* box = dynamic_cast<const CheckBox*>(&c)) {
        return box->caption();
    }
    if (const auto* edit = dynamic_cast<const Edit*>(&c)) {
        return edit->label();
    }
    return {};
}

// The glossary's rows of every control, and a line in `faults` for each control whose
// declaration leaves something unsaid or names a file that does not do it.
std::string control_rows(const std::filesystem::path& source, std::vector<std::string>& faults) {
    Forms forms;
    std::string rows = "| control | window | in plain English | file |\n|---|---|---|---|\n";
    for (const ListedForm& window : forms.listed()) {
        for (const Control* c : window.form->controls()) {
            const std::string who = std::string(window.window) + "." + c->name();
            const Purpose& purpose = c->purpose();
            if (purpose.what.empty() || purpose.files.empty()) {
                faults.push_back(who + ": declared without its purpose and files");
                continue;
            }
            std::string files;
            for (const std::string& file : split_files(purpose.files)) {
                const std::filesystem::path path = source / "src" / file;
                if (file == "core/forms.h" || file == "core/forms.cpp") {
                    faults.push_back(who + ": " + file + " declares the controls, it does none");
                } else if (!std::filesystem::is_regular_file(path)) {
                    faults.push_back(who + ": no file src/" + file);
                } else if (!names_control(read_file(path), c->name())) {
                    faults.push_back(who + ": src/" + file + " does not name " + c->name());
                }
                files += (files.empty() ? "`src/" : ", `src/") + file + "`";
            }
            const std::string caption = caption_of(*c);
            rows += "| `" + c->name() + "` | " + place_text(window.window, *c) + " | " +
                    std::string(purpose.what) + (caption.empty() ? "" : " (\"" + caption + "\")") +
                    " | " + files + " |\n";
        }
    }
    return rows;
}

// A line in `faults` for each source file or folder the text names in backquotes that is not
// there: `src/core/forms.h`, or from a layer's folder on, `app/estimate.h`, with or without the
// file's ending (`app/preview_estimate`).
void check_named_files(const std::filesystem::path& source, const std::string& text,
                       std::vector<std::string>& faults) {
    const std::regex named(
        "`(src/)?((common|port|core|job_readers|import|jobs|app|ui|tools)/[A-Za-z0-9_./]*)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
         it != std::sregex_iterator(); ++it) {
        const std::filesystem::path path = source / "src" / (*it)[2].str();
        if (!std::filesystem::exists(path) && !std::filesystem::exists(path.string() + ".h") &&
            !std::filesystem::exists(path.string() + ".cpp")) {
            faults.push_back("ARCHITECTURE.md names " + (*it)[0].str() + ", which is not there");
        }
    }
}

int run(const std::filesystem::path& source, bool update) {
    std::vector<std::string> faults;
    const std::string rows = control_rows(source, faults);
    const std::filesystem::path architecture = source / "ARCHITECTURE.md";
    const std::string text = read_file(architecture);
    const std::size_t begin = text.find(kBegin);
    const std::size_t end = text.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        std::cerr << architecture.string() << ": the controls' rows are not marked\n";
        return 1;
    }
    const std::size_t first = begin + kBegin.size();
    const std::string written = text.substr(first, end - first);
    check_named_files(source, text.substr(0, first) + text.substr(end), faults);
    if (update) {
        std::ofstream(architecture, std::ios::binary)
            << text.substr(0, first) << rows << text.substr(end);
        std::cout << architecture.string() << ": the controls' rows written\n";
    } else if (written != rows) {
        std::istringstream want(rows);
        std::istringstream have(written);
        std::string wanted;
        std::string had;
        int line = 0;
        do {
            ++line;
            if (!std::getline(want, wanted)) {
                wanted = "(none)";
            }
            if (!std::getline(have, had)) {
                had = "(none)";
            }
        } while (wanted == had && (want || have));
        std::cerr << architecture.string() << ": the controls' rows differ from their"
                  << " declarations at row " << line << ":\n  declared: " << wanted
                  << "\n  written:  " << had << "\nRun tests/docs/update.sh to write them.\n";
        faults.emplace_back("the controls' rows differ");
    }
    for (const std::string& fault : faults) {
        std::cerr << fault << "\n";
    }
    return faults.empty() ? 0 : 1;
}

}  // namespace
}  // namespace mirtak

int main(int argc, char** argv) {
    const std::string_view mode = argc > 2 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--update")) {
        std::cerr << "usage: architecture_glossary SOURCE_DIR [--update]\n";
        return 2;
    }
    return mirtak::run(argv[1], mode == "--update");
}
