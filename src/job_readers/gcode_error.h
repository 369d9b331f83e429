#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mirtak {

// A G-code program the system will not run, or a line of it that does not read: always the line
// (counted from 1) and the word at fault, for the operator to find it in the file. The message
// reads "строка 12, «G41»: <reason>"; the caller puts the file's name in front.
class GcodeError : public std::runtime_error {
  public:
    GcodeError(std::size_t line, std::string_view word, std::string_view reason);

    std::size_t line() const { return line_; }
    const std::string& word() const { return word_; }

  private:
    std::size_t line_;
    std::string word_;
};

}  // namespace mirtak
