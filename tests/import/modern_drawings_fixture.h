#pragma once

// The drawings modern_drawings.py writes through a real CAD library, Debian's python3-ezdxf, once
// for each test suite, with the geometry the library itself computes for some of them.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/importer.h"
#include "import_fixture.h"
#include "support/temp_folder.h"

namespace mirtak {

struct WrittenLine {
    std::array<double, 3> from;
    std::array<double, 3> to;
    bool operator==(const WrittenLine&) const = default;
};

// The LINE entities of a file the importer wrote, in their order.
inline std::vector<WrittenLine> written_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<WrittenLine> lines;
    std::string code;
    std::string value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (code == "  0" && value == "LINE") {
            lines.emplace_back();
        } else if (!lines.empty() && code.size() == 3 && code[1] >= '1' && code[1] <= '3' &&
                   (code[2] == '0' || code[2] == '1')) {
            auto& end = code[2] == '0' ? lines.back().from : lines.back().to;
            end[static_cast<std::size_t>(code[1] - '1')] = std::stod(value);
        }
    }
    return lines;
}

// The plotting job draws arcs through whole degrees, so an arc's drawn end can stop short of its
// true end by up to half a degree of its radius (0.03 mm on the radii here), and every coordinate
// is rounded to two decimals.
constexpr double kPlotTolerance = 0.04;

class ModernDrawings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const std::string command = std::string(MIRTAK_SYSTEM_PYTHON) + " " + MIRTAK_EZDXF_SCRIPT +
                                    " " + folder_->path().string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path file(const std::string& name) { return folder_->path() / name; }

    // The paths ezdxf computed, sampled densely.
    static Samples geometry(const std::string& name) {
        std::ifstream in(file(name + ".txt"));
        Samples s;
        std::string line;
        bool have_previous = false;
        Point previous;
        while (std::getline(in, line)) {
            if (line.empty()) {
                have_previous = false;
                continue;
            }
            std::istringstream words(line);
            Point p;
            words >> p.x >> p.y;
            if (have_previous) {
                sample_segment(s, previous, p);
            }
            previous = p;
            have_previous = true;
        }
        return s;
    }

    static std::vector<Point> points(const std::string& name) {
        std::ifstream in(file(name + ".points"));
        std::vector<Point> out;
        Point p;
        while (in >> p.x >> p.y) {
            out.push_back(p);
        }
        return out;
    }

    static ImportResult import(const std::string& name) {
        return import_files({file(name + ".dxf")}, folder_->path() / "out", {});
    }

    static inline TempFolder* folder_ = nullptr;
};

}  // namespace mirtak
