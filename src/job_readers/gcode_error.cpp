/*
 * Builds the whole message once, in the constructor, and keeps its own copy of the word beyond the
 * caller's view.
 */
#include "job_readers/gcode_error.h"

#include "common/platform_error.h"

namespace mirtak {

GcodeError::GcodeError(std::size_t line, std::string_view word, std::string_view reason)
    : std::runtime_error("строка " + std::to_string(line) + ", " + quoted_text(word) + ": " +
                         std::string(reason)),
      line_(line),
      word_(word) {}

}  // namespace mirtak
