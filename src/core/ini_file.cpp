/*
 * Holds an INI text as a list of lines, each with its own ending, so that a change touches few
 * lines and text() gives the others back as they were read. Lookups go from a section header to a
 * key line and read through body(), which hides a leading byte order mark. set() changes a line in
 * place or inserts one, which shifts the indexes found before it. Nothing reaches the disk until
 * write_ini_file() replaces the file with the joined text.
 */
#include "core/ini_file.h"

#include <stdexcept>
#include <string>

#include "common/atomic_file.h"
#include "common/platform_error.h"

namespace mirtak {

namespace {

namespace fs = std::filesystem;

// The carriage return is here because a last line that ends in one without a line feed keeps it in
// its content.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Folds A to Z alone, whatever the locale; other bytes, such as those of Cyrillic letters in
// UTF-8, must match exactly.
char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) {
            return false;
        }
    }
    return true;
}

bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The section a "[name]" line opens; nullopt for any other line.
std::optional<std::string_view> section_name(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inside = t.substr(1);
    // Without a closing bracket find() gives npos and the rest of the line is the name: "[Port"
    // opens Port, and so does "[ Port ] x".
    return trim(inside.substr(0, inside.find(']')));
}

// Rejects names that would read back differently once written: key "a=b" with value 1 would give
// the line "a=b=1", which is key "a".
void check_names(std::string_view section, std::string_view key) {
    if (section.empty() || trim(section) != section || has_line_break(section) ||
        section.find(']') != std::string_view::npos) {
        throw std::invalid_argument("profile section name cannot be stored: " +
                                    std::string(section));
    }
    if (key.empty() || trim(key) != key || has_line_break(key) || key.front() == '[' ||
        key.find('=') != std::string_view::npos) {
        throw std::invalid_argument("profile key name cannot be stored: " + std::string(key));
    }
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        if (newline == std::string_view::npos) {
            lines_.push_back({std::string(text.substr(pos)), ""});
            break;
        }
        // The test against pos keeps an empty line from looking at the byte before its own start.
        // For "a\r\nb" the line feed is at 2 and end is 1: content "a" with a CRLF ending, then
        // "b" with an empty one.
        const bool crlf = newline > pos && text[newline - 1] == '\r';
        const std::size_t end = crlf ? newline - 1 : newline;
        lines_.push_back({std::string(text.substr(pos, end - pos)), crlf ? "\r\n" : "\n"});
        pos = newline + 1;
    }
    if (!lines_.empty() && std::string_view(lines_.front().content).starts_with(kByteOrderMark)) {
        // The mark stays in the first line's content, so text() writes it back.
        bom_ = true;
    }
}

std::string_view IniDocument::body(std::size_t i) const {
    std::string_view content = lines_[i].content;
    if (i == 0 && bom_) {
        content.remove_prefix(kByteOrderMark.size());
    }
    return content;
}

// The first of several sections with the same name wins; keys in the later ones are not found.
std::optional<std::size_t> IniDocument::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string_view> name = section_name(body(i));
        if (name && same_name(*name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !section_name(body(i))) {
        ++i;
    }
    return i;
}

std::optional<std::size_t> IniDocument::find_key(std::size_t header, std::string_view key) const {
    const std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string_view line = body(i);
        const std::size_t equals = line.find('=');
        // A commented-out line such as ";a=1" has the name ";a" and so does not match "a".
        if (equals != std::string_view::npos && same_name(trim(line.substr(0, equals)), key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const std::optional<std::size_t> header = find_section(section);
    if (!header) {
        return std::nullopt;
    }
    const std::optional<std::size_t> line = find_key(*header, key);
    if (!line) {
        return std::nullopt;
    }
    const std::string_view content = body(*line);
    // Splits at the first equals sign, so "a = b=c" gives "b=c".
    return std::string(trim(content.substr(content.find('=') + 1)));
}

std::string IniDocument::read_string(std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
    // A key that is present with nothing after its equals sign gives an empty string, not the
    // fallback.
    return value(section, key).value_or(std::string(fallback));
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // Both checks come before the first change, so a rejected call leaves the document as it was.
    check_names(section, key);
    if (has_line_break(value)) {
        throw FileError("Значение ключа " + std::string(key) +
                        " не может содержать перевод строки");
    }
    const std::string assignment = std::string(key) + "=" + std::string(value);
    const std::optional<std::size_t> header = find_section(section);
    if (!header) {
        insert_line(lines_.size(), "[" + std::string(section) + "]");
        insert_line(lines_.size(), assignment);
        return;
    }
    if (const std::optional<std::size_t> line = find_key(*header, key)) {
        std::string& content = lines_[*line].content;
        // Keeps the line up to its equals sign, with the key's spelling and spacing: "Baud = 9600"
        // set to 19200 becomes "Baud =19200".
        content = content.substr(0, content.find('=') + 1) + std::string(value);
        return;
    }
    // Steps back over blank lines so the new key joins the section's others. With the header at 0,
    // a key at 1, a blank at 2 and the next header at 3, it goes in at 2. The header bounds the
    // search when the section is empty.
    std::size_t last = section_end(*header) - 1;
    while (last > *header && trim(body(last)).empty()) {
        --last;
    }
    insert_line(last + 1, assignment);
}

std::string IniDocument::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.content;
        out += line.end;
    }
    return out;
}

std::string IniDocument::new_line_end() const {
    // The first line that has an ending decides the style for inserted lines.
    for (const Line& line : lines_) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    return "\n";
}

void IniDocument::insert_line(std::size_t at, std::string content) {
    const std::string end = new_line_end();
    // An unterminated last line gets its ending first, or the new line would run on from it in
    // text().
    if (at > 0 && lines_[at - 1].end.empty()) {
        lines_[at - 1].end = end;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(content), end});
}

void write_ini_file(const fs::path& path, const IniDocument& document) {
    replace_file_atomically(path, document.text());
}

}  // namespace mirtak
