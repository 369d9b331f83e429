#pragma once

#include <exception>
#include <functional>
#include <streambuf>
#include <string_view>
#include <vector>

#include "import/dxf_groups.h"

namespace mirtak {

// The groups of a DXF file as the lines of a text DXF, for the DXF library to read: `seen` is told
// of each group before the library reads it, and of each group 0 (an entity's start) only once
// the library has handled every group before it. So a reader of the library's entities also sees
// the groups the library hands on to nobody (the names of the entity kinds it does not know), each
// in its place, and a binary DXF is read as its text would be. The library is handed the groups of
// one entity at a time. The drawing ends at its group 0 EOF: what follows (the padding of old
// files) is not read.
class DxfGroupStream : public std::streambuf {
  public:
    using Seen = std::function<void(int code, std::string_view value)>;

    DxfGroupStream(DxfGroups& groups, Seen seen);

    // What failed while a group was read or seen, thrown again once the library has read every
    // group before it; the stream ended there, as no error may pass through the library, which
    // cannot unwind.
    void rethrow_failure() const;

    // Whether the group 0 EOF was read: a drawing without it is cut short.
    bool ended() const { return ended_; }

  protected:
    int_type underflow() override;

  private:
    // Adds the group last read to the lines, when there is room for it or none are there yet.
    bool add();

    DxfGroups& groups_;
    Seen seen_;
    std::exception_ptr failure_;
    bool ended_ = false;
    // The group read and not yet handed on: a group 0 waits for the groups before it.
    bool waiting_ = false;
    int code_ = 0;
    std::string_view value_;
    std::vector<char> lines_;  // the groups handed on, as their lines
    char* end_ = nullptr;
};

}  // namespace mirtak
