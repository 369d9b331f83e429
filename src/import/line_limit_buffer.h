#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

namespace mirtak {

// A stream buffer that hands on the bytes of another up to the first line longer than `longest`
// bytes (the line end not counted), and ends there as if the file ended. The DXF library reads
// each line into a buffer of a fixed size and, given a longer line, reads the same place again for
// ever; behind this buffer it sees the file end instead, and the reader names the line.
class LineLimitBuffer : public std::streambuf {
  public:
    LineLimitBuffer(std::streambuf& source, std::size_t longest);

    // The number (from 1) of the first line that was too long; 0 while none was.
    std::size_t long_line() const { return long_line_; }

  protected:
    int_type underflow() override;

  private:
    std::streambuf& source_;
    std::size_t longest_;
    std::vector<char> chunk_;
    std::size_t line_ = 1;
    std::size_t column_ = 0;
    std::size_t long_line_ = 0;
};

}  // namespace mirtak
