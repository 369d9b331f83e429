#pragma once

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "job_readers/gerber_interpreter.h"

namespace mirtak::testing_support {

// Writes down every command the interpreter hands on, with the point it had at that moment.
class RecordingSink : public GerberSink {
  public:
    std::vector<std::string> events;

    void select_aperture(GerberInterpreter& gbr, int n) override {
        // gbr_aperture is read as it stands at the call, so a change from 10 to 11 reads "select
        // 10->11" if the interpreter still holds the old number.
        events.push_back("select " + std::to_string(gbr.gbr_aperture) + "->" + std::to_string(n));
    }
    void stroke(GerberInterpreter& gbr) override { add("stroke", gbr); }
    void circle(GerberInterpreter& gbr) override { add("circle", gbr, gbr.gbr_i); }
    void move(GerberInterpreter& gbr) override { add("move", gbr); }
    void flash(GerberInterpreter& gbr, const ApertureEntry& aperture) override {
        add("flash", gbr, aperture.diameter());
    }
    void hole(GerberInterpreter& gbr) override { add("hole", gbr); }

  private:
    // Stream output drops trailing zeros and keeps six significant digits: 12.50 becomes "12.5",
    // where std::to_string would give "12.500000".
    static std::string number(double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    void add(const char* what, const GerberInterpreter& gbr) {
        events.push_back(std::string(what) + " " + number(gbr.gbr_x) + " " + number(gbr.gbr_y));
    }
    void add(const char* what, const GerberInterpreter& gbr, double extra) {
        add(what, gbr);
        events.back() += " " + number(extra);
    }
};

// The grid as a sparse map of cells, like the Gerber tab's string grid.
class MapGrid : public ApertureGrid {
  public:
    std::map<std::pair<int, int>, std::string> cells;

    void set_cell(int col, int row, const std::string& text) override {
        // An emptied cell is erased, so cells compares equal to a map in which it was never set.
        if (text.empty()) {
            cells.erase({col, row});
        } else {
            cells[{col, row}] = text;
        }
    }
    std::string cell(int col, int row) const {
        const auto it = cells.find({col, row});
        return it == cells.end() ? std::string() : it->second;
    }
};

}  // namespace mirtak::testing_support
