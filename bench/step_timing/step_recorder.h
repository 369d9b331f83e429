#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

// The time of every data write of one run, noted from the port's access listener on whichever
// thread makes the steps. The buffer has its room before the run, so noting a write allocates
// nothing; writes beyond the room are counted, not noted.
class StepRecorder {
  public:
    explicit StepRecorder(std::size_t room) : times_(room) {}

    void note(const PortAccess& a) {
        if (!a.write || (a.address & 0x07) != LPT_DATA) {
            return;
        }
        if (count_ < times_.size()) {
            times_[count_] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
        }
        ++count_;
    }

    void clear() { count_ = 0; }
    std::size_t count() const { return count_ < times_.size() ? count_ : times_.size(); }
    std::int64_t at(std::size_t i) const { return times_[i]; }

    // Appends, in µs, how late each step of a run of `bytes` data writes a step reached the port
    // against its due moment: one period after the previous pacing wait began, or the moment its
    // own wait began when that is later. A wait begins right after the previous step's last byte,
    // so that byte's time stands for it (a few ns early: the figure errs toward lateness). The
    // first two steps of a run are left out, their waits began in the run before.
    void add_lateness(std::size_t bytes, std::int64_t period_ns, std::vector<double>& out) const {
        const std::size_t steps = count() / bytes;
        for (std::size_t k = 2; k < steps; ++k) {
            const std::int64_t began = times_[bytes * k - 1];
            const std::int64_t previous_began = times_[bytes * (k - 1) - 1];
            const std::int64_t due = std::max(began, previous_began + period_ns);
            out.push_back(static_cast<double>(times_[bytes * k] - due) / 1000.0);
        }
    }

  private:
    std::vector<std::int64_t> times_;
    std::size_t count_ = 0;
};

}  // namespace mirtak
