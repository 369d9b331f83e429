/*
 * Polls for a flock on the settings file's folder until it is granted, fails for good or a second
 * has passed. Only the timeout fills refusal_; an unopened folder or another error leaves it
 * empty, and the caller goes on unlocked.
 */
#include "core/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace mirtak {

namespace {

namespace fs = std::filesystem;

constexpr auto kLongestWait = std::chrono::seconds(1);
constexpr auto kRetryEvery = std::chrono::milliseconds(10);

fs::path folder_of(const fs::path& file) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(file, ec);
    const fs::path folder = (ec ? file : target).parent_path();
    // A bare file name has an empty parent, which open would reject.
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

SettingsLock::SettingsLock(const fs::path& settings_file, Use use)
    : folder_(::open(folder_of(settings_file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!folder_.valid()) {
        return;
    }
    // The lock goes with the descriptor, which closes when the read or save is over.
    const int how = (use == Use::save ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
    while (::flock(folder_.get(), how) != 0) {
        // Only a lock held elsewhere or a call interrupted by a signal is worth another try.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return;
        }
        // Tested after a failed attempt, so the lock is tried at least once.
        if (std::chrono::steady_clock::now() >= give_up) {
            refusal_ = "Файл «" + settings_file.string() + "» сейчас сохраняет другая программа: " +
                       (use == Use::save ? "настройки не сохранены" : "настройки не прочитаны");
            return;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
}

}  // namespace mirtak
