// Any bytes as a G-code program: the check pass, then the pass a job makes, into a sink that
// holds the moves to what the machine is promised: every move starts where the one before ended,
// every point and feed is a finite number, an arc turns more than nothing and at most one turn,
// its flattening ends on its end, and the program ends once, last. A program the check pass takes
// is taken by the job's pass too, with the same end, since a job that met a refusal only on its
// way would have moved already. Besides a normal end only the reader's refusals are allowed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "job_readers/byte_source.h"
#include "job_readers/gcode_arc.h"
#include "job_readers/gcode_error.h"
#include "job_readers/gcode_reader.h"

namespace {

// Arcs of more chords than this are not flattened here: the point is the arithmetic of the
// chords, which a few thousand of them show as well as a million.
constexpr std::size_t kChordsFlattened = 4096;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool finite(const mirtak::GcodePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

class CheckingSink : public mirtak::GcodeSink {
  public:
    explicit CheckingSink(const mirtak::GcodePoint& start) : at_(start) {}

    void rapid(const mirtak::GcodeRapid& m) override { move(m.from, m.to); }
    void feed(const mirtak::GcodeFeed& m) override {
        require(std::isfinite(m.feed) && m.feed > 0);
        move(m.from, m.to);
    }
    void arc(const mirtak::GcodeArc& m) override {
        require(std::isfinite(m.feed) && m.feed > 0);
        require(finite(m.centre) && std::isfinite(m.radius) && std::isfinite(m.end_radius));
        require(m.sweep > 0 && m.sweep <= 2 * std::numbers::pi + 1e-9);
        move(m.from, m.to);
        if (mirtak::arc_chord_count(m) <= kChordsFlattened) {
            mirtak::GcodePoint last = m.from;
            mirtak::flatten_arc(m, [&last](const mirtak::GcodePoint& p) {
                require(finite(p));
                last = p;
            });
            require(last == m.to);
        }
    }
    void dwell(const mirtak::GcodeDwell& d) override {
        require(std::isfinite(d.seconds) && d.seconds >= 0);
        step();
    }
    void pause(const mirtak::GcodePause&) override { step(); }
    void tool_change(const mirtak::GcodeToolChange&) override { step(); }
    void spindle(const mirtak::GcodeSpindle& s) override {
        require(std::isfinite(s.speed));
        step();
    }
    void go_home(const mirtak::GcodeHome& h) override { move(h.from, h.to); }
    void program_end(const mirtak::GcodeEnd& e) override {
        step();
        ended_ = true;
        end_ = e;
    }

    bool ended() const { return ended_; }
    const mirtak::GcodeEnd& end() const { return end_; }

  private:
    void step() { require(!ended_); }
    void move(const mirtak::GcodePoint& from, const mirtak::GcodePoint& to) {
        step();
        require(finite(to));
        require(from == at_);
        at_ = to;
    }

    mirtak::GcodePoint at_;
    bool ended_ = false;
    mirtak::GcodeEnd end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const mirtak::GcodeOptions options{.start = {1.5, -2, 0.25}, .travel_height = 1};
    bool checked = false;
    mirtak::GcodeEnd end;
    try {
        std::istringstream in(bytes);
        mirtak::StreamSource source(in);
        mirtak::LineReader lines(source);
        end = mirtak::check_gcode(lines, options).end;
        checked = true;
    } catch (const mirtak::GcodeError&) {
    } catch (const mirtak::FileError&) {
    }
    CheckingSink sink(options.start);
    try {
        std::istringstream in(bytes);
        mirtak::read_gcode(in, sink, options);
        require(sink.ended());
        require(checked && sink.end().line == end.line && sink.end().cause == end.cause);
    } catch (const mirtak::GcodeError&) {
        require(!checked);
    } catch (const mirtak::FileError&) {
        require(!checked);
    }
    return 0;
}
