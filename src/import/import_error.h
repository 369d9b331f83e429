#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "common/platform_error.h"

namespace mirtak {

// Input the importer cannot carry over: a malformed block or line, an unknown aperture, a
// geometry that cannot be written. The message names the file's line or element.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // `reason` at line `line` (from 1) of the file being read: "строка N: reason".
    ImportError(long line, const std::string& reason)
        : std::runtime_error("строка " + std::to_string(line) + ": " + reason), line_(line) {}

    // The line the message names; 0 when it names none.
    long line() const { return line_; }

  private:
    long line_ = 0;
};

// Runs one step of a reader (a line, a block, an entity) so that whatever it raises names
// `line`: an ImportError that names no line yet gets it, memory running out becomes an
// ImportError, and so does any other failure, its own words kept in brackets. A file that cannot
// be written (FileError) is told as it is.
template <typename Step>
void at_line(long line, Step&& step) {
    try {
        step();
    } catch (const ImportError& e) {
        if (e.line() != 0) {
            throw;
        }
        throw ImportError(line, e.what());
    } catch (const FileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ImportError(line, "не хватает памяти");
    } catch (const std::exception& e) {
        throw ImportError(line, std::string("сбой при чтении (") + e.what() + ")");
    }
}

}  // namespace mirtak
