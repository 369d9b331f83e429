#pragma once

#include <cstddef>
#include <streambuf>
#include <string_view>
#include <vector>

namespace mirtak {

// A stream buffer that hands on the lines of a DXF file up to a value left blank where its group
// code asks for a floating-point number, and ends before that line as if the file ended. The DXF
// library reads such a value as whatever its memory held (its conversion leaves the number unset),
// wherever it stands (it takes entities outside any section too), so the drawing would come out
// wrong without a word; behind this buffer the library never sees it, and the reader names the
// line. Blank is what the library sees: nothing but blanks before the line end or a NUL, or no
// value line at all after the code.
class BlankNumberBuffer : public std::streambuf {
  public:
    explicit BlankNumberBuffer(std::streambuf& source);

    // The number (from 1) of the first line that was a blank number; 0 while none was.
    std::size_t blank_line() const { return blank_line_; }
    // Its group code.
    int blank_code() const { return code_; }

  protected:
    int_type underflow() override;

  private:
    // Takes one whole line; a blank number sets blank_line_.
    void take_line(std::string_view line);

    std::streambuf& source_;
    std::vector<char> chunk_;
    std::size_t held_at_ = 0;  // an unfinished line of the last piece, kept for the next
    std::size_t held_ = 0;
    bool source_ended_ = false;
    std::size_t line_ = 1;
    bool value_line_ = false;  // lines alternate: group code, value
    int code_ = 0;
    std::size_t blank_line_ = 0;
};

}  // namespace mirtak
