#pragma once

#include <string>

#include "port/port_channel.h"

namespace mirtak {

// The clock the console paces the motion on, and the line that tells the operator which it is.
struct ConsoleClock {
    bool real_time = false;
    std::string line;
};

// The virtual clock serves the simulated machine only: real motors follow real time, and steps
// paced on the virtual clock would leave the port microseconds apart, far faster than any motor
// turns, so the machine would stall while the position counts on. A real channel is therefore
// paced on the real clock whatever --real-time says.
ConsoleClock console_clock(PortChannel& channel, bool real_time_asked);

}  // namespace mirtak
