/*
 * A channel with no simulated machine behind it gets the real clock and a line naming it;
 * otherwise the operator's choice picks the clock.
 */
#include "tools/console_clock.h"

#include "port/channel_factory.h"

namespace mirtak {

ConsoleClock console_clock(PortChannel& channel, bool real_time_asked) {
    if (simulated_machine_of(channel) == nullptr) {
        return {true, "clock: real (" + channel.name() +
                          " is a real port, always paced on the real clock)"};
    }
    return real_time_asked ? ConsoleClock{true, "clock: real"}
                           : ConsoleClock{false, "clock: virtual"};
}

}  // namespace mirtak
