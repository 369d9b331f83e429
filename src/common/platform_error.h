#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mirtak {

// A text that does not read as a number. Raised where the operator's input or a file value is
// converted; one guard at the edge of every handler shows it in the standard error box, so the
// handler stops exactly at the conversion that failed.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened, read or written. Handled by the same guard as ConversionError.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An offending text as a message quotes it: in «», at most its first 40 characters (UTF-8 code
// points) followed by "…" when there is more, and every control character, NUL included, shown
// as its visible picture (␀, ␉, ␊, ␡…), so a NUL cannot cut the message short and a 200 MB value
// does not fill the error box. A byte that starts no whole UTF-8 character is one character,
// shown as "�", so binary text is cut as short and the message stays valid UTF-8.
std::string quoted_text(std::string_view text);

// The one wording of a file failure: "<action> «<path>»", followed by ": <system reason>" when
// `error` (an errno value) is not 0. Every FileError about a named file is worded by it, so the
// operator reads the same message whichever part of the program failed.
std::string file_error_text(std::string_view action, const std::filesystem::path& path,
                            int error = 0);

}  // namespace mirtak
