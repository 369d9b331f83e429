#pragma once

// A machine on the simulated port for the job tests, with what it did kept as a path:
//
//   JobFixture job;
//   job.use_dxf(job.write_file("a.dxf", dxf({line(0, 0, 10, 0)})));
//   risunok(job.machine);
//   EXPECT_EQ(job.heights_of_xy_travel(), (std::vector<double>{0}));
//
// 100 steps per mm on every axis (0.01 mm resolution keeps the runs short), the job edits at
// their form defaults, files written into a folder of their own per test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/core_fixture.h"
#include "core/moves.h"
#include "support/temp_folder.h"

namespace mirtak {

inline constexpr double kStepsPerMm = 100;
// The middle byte of motors_off: all three latches with the coils off; no step byte is this.
inline constexpr std::uint8_t kMotorsOffLatch = 0x70;

// Where the simulated tool stood, in mm, each time one of its axes moved.
struct ToolPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

class JobFixture : public CoreFixture {
  public:
    JobFixture() : CoreFixture({}, kStepsPerMm) {
        machine.port_connection->set_access_listener([this](const PortAccess& a) {
            host.charge_port_access();
            const ToolPoint p{sim.coordinate_mm(AXIS_X), sim.coordinate_mm(AXIS_Y),
                              sim.coordinate_mm(AXIS_Z)};
            const ToolPoint& last = path.empty() ? start_ : path.back();
            if (p.x != last.x || p.y != last.y || p.z != last.z) {
                path.push_back(p);
            }
            if (a.write && a.address == (LPT_SEL_2 | LPT_DATA) && a.value == kMotorsOffLatch) {
                releases.push_back(p);
            }
        });
    }

    std::filesystem::path write_file(const std::string& name, const std::string& text) const {
        return folder_.write(name, text);
    }
    std::filesystem::path missing_file() const { return folder_.path() / "missing.dxf"; }

    // STOP pressed `ns` into the run and its question answered "НЕТ"; path_at_stop then holds
    // how far the tool had come when the answer was given.
    void stop_answered_no_after(std::int64_t ns) {
        host.queue_answer(false);
        host.schedule(
            [this] {
                go_stop(machine, "Продолжить ?");
                path_at_stop = path.size();
            },
            host.now() + ns, true);
    }
    std::size_t path_at_stop = 0;

    void use_dxf(const std::filesystem::path& file) {
        machine.form.name_files.set_text(file.string());
    }

    ToolPoint tool() const {
        return {sim.coordinate_mm(AXIS_X), sim.coordinate_mm(AXIS_Y), sim.coordinate_mm(AXIS_Z)};
    }

    // The Z of the tool during each stretch of XY travel, consecutive equal heights merged: the pen
    // lifts and lowers between these.
    std::vector<double> heights_of_xy_travel() const {
        std::vector<double> heights;
        ToolPoint prev = start_;
        for (const ToolPoint& p : path) {
            if ((p.x != prev.x || p.y != prev.y) && (heights.empty() || heights.back() != p.z)) {
                heights.push_back(p.z);
            }
            prev = p;
        }
        return heights;
    }

    // The heights the tool stopped at: with CheckBox16 checked every move and every down_up
    // releases the motors (down_up before its Z move, a move after it), so the tool's Z at each
    // release, consecutive equal heights merged, and its final Z are the levels it went to.
    std::vector<double> z_levels() const {
        std::vector<double> levels;
        for (const ToolPoint& p : releases) {
            if (levels.empty() || levels.back() != p.z) {
                levels.push_back(p.z);
            }
        }
        if (levels.empty() || levels.back() != tool().z) {
            levels.push_back(tool().z);
        }
        return levels;
    }

    // Starts the record anew where the tool stands now.
    void forget_path() {
        path.clear();
        releases.clear();
        start_ = tool();
    }

    // Every point of the tool's path, in order, each time one of its axes moved.
    std::vector<ToolPoint> path;
    // Where the tool stood at each motors_off: with CheckBox16 checked, once per move issued.
    std::vector<ToolPoint> releases;

  private:
    TempFolder folder_;
    ToolPoint start_;
};

// DXF texts: entities in the ENTITIES section, each with a handle and a layer before its codes.
inline std::string dxf(std::initializer_list<std::string> entities) {
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    for (const std::string& e : entities) {
        text += e;
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

inline std::string entity(const std::string& name,
                          std::initializer_list<std::pair<const char*, double>> codes) {
    std::string text = "  0\n" + name + "\n  5\n1F\n  8\n0\n";
    for (const auto& [code, value] : codes) {
        text += std::string(code) + "\n" + std::to_string(value) + "\n";
    }
    return text;
}

inline std::string line(double x1, double y1, double x2, double y2) {
    return entity("LINE", {{" 10", x1}, {" 20", y1}, {" 11", x2}, {" 21", y2}});
}
inline std::string line3(double x1, double y1, double z1, double x2, double y2, double z2) {
    return entity("LINE",
                  {{" 10", x1}, {" 20", y1}, {" 30", z1}, {" 11", x2}, {" 21", y2}, {" 31", z2}});
}
inline std::string circle(double cx, double cy, double r) {
    return entity("CIRCLE", {{" 10", cx}, {" 20", cy}, {" 40", r}});
}
inline std::string arc(double cx, double cy, double r, double a0, double a1) {
    return entity("ARC", {{" 10", cx}, {" 20", cy}, {" 40", r}, {" 50", a0}, {" 51", a1}});
}
inline std::string point(double x, double y) {
    return entity("POINT", {{" 10", x}, {" 20", y}});
}

// Whole steps of the test machine: a coordinate as the simulated motor can reach it.
inline double on_step(double mm) {
    return std::nearbyint(mm * kStepsPerMm) / kStepsPerMm;
}

}  // namespace mirtak
