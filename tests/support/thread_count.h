#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace mirtak {

// The threads this process runs, as Linux lists them; 0 on a system that does not, where a test
// of threads left running sees nothing.
inline std::size_t thread_count() {
#ifdef __linux__
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        static_cast<void>(task);
        ++count;
    }
    return count;
#else
    return 0;
#endif
}

// The thread count once it is back to `expected`, or after some seconds: a thread that has been
// joined may stay listed for a moment while the system takes it away.
inline std::size_t settled_thread_count(std::size_t expected) {
    std::size_t count = thread_count();
    for (int i = 0; i < 500 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = thread_count();
    }
    return count;
}

}  // namespace mirtak
