#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "common/platform_error.h"

namespace mirtak {

// A place in a file being read: a line (from 1) of a text file, or a byte of a binary one.
struct FilePlace {
    long at = 0;
    bool byte = false;
};

// Input the importer cannot carry over: a malformed block or line, an unknown aperture, a
// geometry that cannot be written. The message names the file's line or element.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // `reason` at `place`: "строка N: reason", or "байт N: reason".
    ImportError(FilePlace place, const std::string& reason)
        : std::runtime_error((place.byte ? "байт " : "строка ") + std::to_string(place.at) + ": " +
                             reason),
          located_(true) {}
    ImportError(long line, const std::string& reason) : ImportError(FilePlace{line}, reason) {}

    // Whether the message names a place in the file.
    bool located() const { return located_; }

  private:
    bool located_ = false;
};

// Runs one step of a reader (a line, a block, an entity) so that whatever it raises names the
// place `place_of()` gives when it fails: an ImportError that names no place yet gets it, memory
// running out becomes an ImportError, and so does any other failure, its own words kept in
// brackets. A file that cannot be written (FileError) is told as it is.
template <typename PlaceOf, typename Step>
void at_place(PlaceOf&& place_of, Step&& step) {
    try {
        step();
    } catch (const ImportError& e) {
        if (e.located()) {
            throw;
        }
        throw ImportError(place_of(), e.what());
    } catch (const FileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ImportError(place_of(), "не хватает памяти");
    } catch (const std::exception& e) {
        throw ImportError(place_of(), std::string("сбой при чтении (") + e.what() + ")");
    }
}

// at_place for a step of line `line` of a text file.
template <typename Step>
void at_line(long line, Step&& step) {
    at_place([line] { return FilePlace{line}; }, std::forward<Step>(step));
}

}  // namespace mirtak
