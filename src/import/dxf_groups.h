#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "import/import_error.h"

namespace mirtak {

// The longest line the DXF library reads whole: its buffer holds 1023 bytes and a line end.
constexpr std::size_t kLongestDxfLine = 1023;

// The groups of a DXF file one at a time, each value as the text a text DXF holds.
class DxfGroups {
  public:
    virtual ~DxfGroups() = default;
    // The next group, its value's text valid until the next call; false at the end of the file.
    virtual bool next(int& code, std::string_view& value) = 0;
    // Where the group last given starts: its code's line, or its first byte.
    virtual FilePlace place() const = 0;
};

// A text DXF, its lines split and stripped as the DXF library splits them when it reads a file
// itself. The file is read in large pieces and split in place; a line longer than
// kLongestDxfLine bytes (the line end not counted), which the library would read the same place
// of for ever, ends the file after its first kLongestDxfLine bytes, and long_line() names it.
class TextDxfGroups : public DxfGroups {
  public:
    explicit TextDxfGroups(std::istream& in);
    bool next(int& code, std::string_view& value) override;
    FilePlace place() const override { return {code_line_}; }

    // The number (from 1) of the first line that was too long; 0 while none was.
    long long_line() const { return long_line_; }

  private:
    // The next line without its line end, up to its first NUL; false once the file has ended
    // without one.
    bool line(std::string_view& s);
    // Moves the start of a line left at the end of the buffer to its front and reads on until a
    // line end or more than kLongestDxfLine bytes lie ahead, or the file ends.
    void read_more();

    std::streambuf& in_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;  // of the bytes not yet split
    std::size_t end_ = 0;
    bool drained_ = false;    // the file has no more bytes to give
    bool ended_ = false;      // the last line had no line end: nothing follows
    bool nul_ahead_ = false;  // a NUL lies in the buffer: lines end at it
    long lines_ = 0;          // read so far
    long code_line_ = 0;
    long long_line_ = 0;
    std::string code_;  // a group code that is no plain number, for strtol
};

// A binary DXF after its sentinel, its numbers written out as text that reads back to the same
// value. Throws ImportError naming the byte where the file breaks off or holds a value that no
// text DXF could.
class BinaryDxfGroups : public DxfGroups {
  public:
    explicit BinaryDxfGroups(std::istream& in);
    bool next(int& code, std::string_view& value) override;
    FilePlace place() const override { return {static_cast<long>(group_at_), true}; }

  private:
    unsigned byte();
    unsigned long long little_endian(int size);
    template <typename T>
    void decimal(T v);

    std::streambuf& in_;
    bool short_codes_ = false;
    std::size_t offset_;
    std::size_t group_at_ = 0;
    std::string value_;
};

// Whether `in` is a binary DXF: when it starts with the binary sentinel it is read past it,
// otherwise it is put back at its start.
bool skip_binary_sentinel(std::istream& in);

}  // namespace mirtak
