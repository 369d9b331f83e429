#pragma once

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/number_text.h"
#include "job_readers/gcode_error.h"
#include "job_readers/gcode_reader.h"

namespace mirtak::testing_support {

using GcodeEvent = std::variant<GcodeRapid, GcodeFeed, GcodeArc, GcodeDwell, GcodePause,
                                GcodeToolChange, GcodeSpindle, GcodeHome, GcodeEnd>;

// Keeps every canonical move, and checks as they come that each move starts where the tool
// stood after the one before (the options' start point for the first).
class RecordingGcodeSink : public GcodeSink {
  public:
    explicit RecordingGcodeSink(const GcodePoint& start = {}) : at_(start) {}

    std::vector<GcodeEvent> events;

    void rapid(const GcodeRapid& m) override { move(m, m.from, m.to); }
    void feed(const GcodeFeed& m) override { move(m, m.from, m.to); }
    void arc(const GcodeArc& m) override { move(m, m.from, m.to); }
    void go_home(const GcodeHome& m) override { move(m, m.from, m.to); }
    void dwell(const GcodeDwell& e) override { events.emplace_back(e); }
    void pause(const GcodePause& e) override { events.emplace_back(e); }
    void tool_change(const GcodeToolChange& e) override { events.emplace_back(e); }
    void spindle(const GcodeSpindle& e) override { events.emplace_back(e); }
    void program_end(const GcodeEnd& e) override { events.emplace_back(e); }

  private:
    template <typename Move>
    void move(const Move& m, const GcodePoint& from, const GcodePoint& to) {
        EXPECT_EQ(from, at_) << "line " << m.line << " starts away from the last move's end";
        at_ = to;
        events.emplace_back(m);
    }
    GcodePoint at_;
};

inline std::string num(double v) {
    return format_fixed4(v, '.');
}

inline std::string point(const GcodePoint& p) {
    return num(p.x) + " " + num(p.y) + " " + num(p.z);
}

inline const char* plane_name(GcodePlane plane) {
    switch (plane) {
        case GcodePlane::xy:
            return "xy";
        case GcodePlane::zx:
            return "zx";
        case GcodePlane::yz:
            return "yz";
    }
    return "?";
}

// One event as a line of a table: its file line, its kind, and its figures to four decimals
// (an arc's sweep in degrees).
inline std::string describe(const GcodeEvent& event) {
    struct Describe {
        std::string operator()(const GcodeRapid& m) const {
            return std::to_string(m.line) + " rapid " + point(m.to);
        }
        std::string operator()(const GcodeFeed& m) const {
            return std::to_string(m.line) + " feed " + point(m.to) + " F" + num(m.feed);
        }
        std::string operator()(const GcodeArc& m) const {
            return std::to_string(m.line) + " arc " + (m.clockwise ? "cw " : "ccw ") +
                   plane_name(m.plane) + " " + point(m.to) + " c " + point(m.centre) + " r" +
                   num(m.radius) + " " + num(m.sweep * 180 / std::numbers::pi) + "deg F" +
                   num(m.feed);
        }
        std::string operator()(const GcodeDwell& e) const {
            return std::to_string(e.line) + " dwell " + num(e.seconds);
        }
        std::string operator()(const GcodePause& e) const {
            return std::to_string(e.line) + (e.optional ? " optional pause «" : " pause «") +
                   e.message + "»";
        }
        std::string operator()(const GcodeToolChange& e) const {
            return std::to_string(e.line) + " tool " + std::to_string(e.tool) + " «" + e.comment +
                   "»";
        }
        std::string operator()(const GcodeSpindle& e) const {
            const char* state = e.state == GcodeSpindleState::clockwise          ? "cw"
                                : e.state == GcodeSpindleState::counterclockwise ? "ccw"
                                                                                 : "off";
            return std::to_string(e.line) + " spindle " + state + " S" + num(e.speed);
        }
        std::string operator()(const GcodeHome& e) const {
            return std::to_string(e.line) + " home " + point(e.to);
        }
        std::string operator()(const GcodeEnd& e) const {
            const char* cause = e.cause == GcodeEndCause::m2        ? "m2"
                                : e.cause == GcodeEndCause::m30     ? "m30"
                                : e.cause == GcodeEndCause::percent ? "%"
                                                                    : "eof";
            return std::to_string(e.line) + " end " + cause;
        }
    };
    return std::visit(Describe{}, event);
}

inline std::vector<GcodeEvent> run_gcode_events(std::string_view program,
                                                const GcodeOptions& options = {}) {
    std::istringstream in{std::string(program)};
    RecordingGcodeSink sink(options.start);
    read_gcode(in, sink, options);
    return sink.events;
}

// The program's events described, the end left out when it is M2 (the tables' programs end so).
inline std::vector<std::string> run_gcode(std::string_view program,
                                          const GcodeOptions& options = {}) {
    std::vector<std::string> out;
    for (const GcodeEvent& event : run_gcode_events(program, options)) {
        const auto* end = std::get_if<GcodeEnd>(&event);
        if (end == nullptr || end->cause != GcodeEndCause::m2) {
            out.push_back(describe(event));
        }
    }
    return out;
}

// The refusal a program meets: "<line> <word>: <message>", or "none".
inline std::string refusal(std::string_view program) {
    try {
        run_gcode_events(program);
    } catch (const GcodeError& e) {
        return std::to_string(e.line()) + " " + e.word();
    }
    return "none";
}

}  // namespace mirtak::testing_support
