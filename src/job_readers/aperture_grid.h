#pragma once

#include <string>

namespace mirtak {

// Where get_app shows the definitions it loads: the Gerber tab's aperture grid. Cells beyond the
// shown columns and rows must be kept, as the grid keeps them.
class ApertureGrid {
  public:
    virtual ~ApertureGrid() = default;
    virtual void set_cell(int col, int row, const std::string& text) = 0;
};

}  // namespace mirtak
