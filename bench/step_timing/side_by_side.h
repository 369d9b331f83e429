#pragma once

#include <string>

namespace mirtak {

// How late the steps reach the port, and how soon STOP ends a run, on the real clock at a 50 µs
// period with the steps on the motion thread: (a) headless, (b) in the window, its work table
// window shown and its trace growing.
struct SideFigures {
    double period_us = 0;
    double p99_us = 0;
    double p9999_us = 0;
    double max_us = 0;
    double stop_p99_us = 0;
    double stop_max_us = 0;
    // From the moment STOP was handled (the stop flag set) to the last step: without the time the
    // window took to deliver the click.
    double handled_stop_p99_us = 0;
    double handled_stop_max_us = 0;
    // The window only: the longest time between two pumps of the interface thread during a run;
    // a release that comes in meanwhile waits that long to be seen.
    double busy_p9999_us = 0;
    double busy_max_us = 0;
    long steps = 0;
    int stops = 0;
};

struct SideBySide {
    SideFigures headless;
    SideFigures window;
    // What the motion thread got of real-time scheduling, as the window says it.
    std::string real_time;
};

// Each side runs back and forth for `seconds`, then stops runs for as long again. The window needs
// a display: the caller has made sure there is one.
SideBySide measure_side_by_side(int& argc, char** argv, double seconds);

}  // namespace mirtak
