#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirtak {

// The text of a Windows-style profile file ("[section]" lines, then "key=value" lines), read and
// changed one key at a time as the profile functions of that platform do: section and key names
// match ignoring ASCII letter case, the first matching section and key win, lines starting with
// ';' are comments, and blanks around names and values do not count. A change rewrites only the
// line of its key (or adds one line, or a section and its line); every other byte stays as it was,
// line ends (LF or CR LF) included.
class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // The value of the key, blanks around it removed; nullopt when the section or key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // value(), or `fallback` when the key is absent. A key present with an empty value reads "".
    std::string read_string(std::string_view section, std::string_view key,
                            std::string_view fallback) const;

    // Sets the key's value. An existing key keeps its line up to the '='; a new key goes after
    // the last non-blank line of its section; a new section goes at the end of the text. Throws
    // std::invalid_argument for a name that cannot be stored in a profile line, and FileError for
    // a value holding a line break (it would split the line and corrupt the file).
    void set(std::string_view section, std::string_view key, std::string_view value);

    // The whole text as it would be written.
    std::string text() const;

  private:
    struct Line {
        std::string content;  // without its line end
        std::string end;      // "\n", "\r\n", or "" for a last line without one
    };

    // The line's content, without the byte order mark a first line may start with.
    std::string_view body(std::size_t i) const;
    std::optional<std::size_t> find_section(std::string_view section) const;
    // The line of the key within the section that starts at `header`, if any.
    std::optional<std::size_t> find_key(std::size_t header, std::string_view key) const;
    // The index one past the last line of the section that starts at `header`.
    std::size_t section_end(std::size_t header) const;
    // The line end new lines get: the first one the text uses, LF for a text without any.
    std::string new_line_end() const;
    void insert_line(std::size_t at, std::string content);

    std::vector<Line> lines_;
    bool bom_ = false;
};

// The largest profile file read: a settings file is a few hundred bytes, and one that is larger
// than this is no profile (a log or a disk image given the name) that would only fill the memory.
inline constexpr std::size_t kLargestProfileBytes = std::size_t{1} << 20;

// The profile file at `path`; an empty document when the file does not exist. Throws FileError
// when it exists but cannot be read: also when it is no regular file (a pipe would hold the
// program for ever, a device such as /dev/zero would never end) or is larger than
// kLargestProfileBytes.
IniDocument read_ini_file(const std::filesystem::path& path);

// Writes the whole document over the file at `path` at once (a missing file is created): the text
// goes to a temporary file in the same folder, is flushed to disk and renamed over the old one (a
// symbolic link is followed, the file's owner, group and permissions kept; where a rename would
// change more than the contents the bytes go into the file itself, and a failed write puts the
// old contents back). A crash or a full disk thus leaves the old or the new file, never a
// truncated one or a mix of both, and no temporary file is left behind. Throws FileError when the
// file cannot be written.
void write_ini_file(const std::filesystem::path& path, const IniDocument& document);

}  // namespace mirtak
