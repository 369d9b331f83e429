#pragma once

#include <functional>
#include <string_view>

#include "core/headless_host.h"

namespace mirtak {

// The console's host: the headless host, which also remembers whether an error box was shown and
// lets the console look at the machine after every pump of the event loop.
class ConsoleHost : public HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;

    void pump() override {
        HeadlessHost::pump();
        if (after_pump) {
            after_pump();
        }
    }

    void error_box(std::string_view text) override {
        error_shown_ = true;
        HeadlessHost::error_box(text);
    }

    bool error_shown() const { return error_shown_; }

    std::function<void()> after_pump;

  private:
    bool error_shown_ = false;
};

}  // namespace mirtak
