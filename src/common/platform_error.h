#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace mirtak
