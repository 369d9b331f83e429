#pragma once

#include <stdexcept>

namespace mirtak {

// Input the importer cannot carry over: a malformed block or line, an unknown aperture, a
// geometry that cannot be written. The message names the file's line or element.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace mirtak
