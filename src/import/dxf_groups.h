#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include "import/import_error.h"

namespace mirtak {

// The longest line the DXF library reads whole: its buffer holds 1023 bytes and a line end.
constexpr std::size_t kLongestDxfLine = 1023;

// The groups of a DXF file one at a time, each value as the text a text DXF holds.
class DxfGroups {
  public:
    virtual ~DxfGroups() = default;
    // The next group; false at the end of the file.
    virtual bool next(int& code, std::string& value) = 0;
    // Where the group last given starts: its code's line, or its first byte.
    virtual FilePlace place() const = 0;
};

// A text DXF, its lines split and stripped as the DXF library splits them when it reads a file
// itself.
class TextDxfGroups : public DxfGroups {
  public:
    explicit TextDxfGroups(std::istream& in) : in_(in) {}
    bool next(int& code, std::string& value) override;
    FilePlace place() const override { return {code_line_}; }

  private:
    bool line(std::string& s, bool strip_spaces);

    std::istream& in_;
    std::string code_;
    long lines_ = 0;  // read so far
    long code_line_ = 0;
};

// A binary DXF after its sentinel, its numbers written out as text that reads back to the same
// value. Throws ImportError naming the byte where the file breaks off or holds a value that no
// text DXF could.
class BinaryDxfGroups : public DxfGroups {
  public:
    explicit BinaryDxfGroups(std::istream& in);
    bool next(int& code, std::string& value) override;
    FilePlace place() const override { return {static_cast<long>(group_at_), true}; }

  private:
    unsigned byte();
    unsigned long long little_endian(int size);

    std::streambuf& in_;
    bool short_codes_ = false;
    std::size_t offset_;
    std::size_t group_at_ = 0;
};

// Whether `in` is a binary DXF: when it starts with the binary sentinel it is read past it,
// otherwise it is put back at its start.
bool skip_binary_sentinel(std::istream& in);

}  // namespace mirtak
