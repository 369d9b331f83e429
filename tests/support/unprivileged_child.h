#pragma once

// A check of what the permission bits refuse, made also when the tests run as root (as in CI):
// the body runs in a child process that first becomes a user who owns nothing on the system.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace mirtak {

// The user and group that own nothing (nobody, nogroup on Debian).
inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

// Hands a path the test made to that user, when the tests run as root; a no-op otherwise.
inline void give_to_unprivileged_user(const std::filesystem::path& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), kUnprivilegedUser, kUnprivilegedGroup) != 0) {
        throw std::filesystem::filesystem_error("chown", path,
                                                std::error_code(errno, std::generic_category()));
    }
}

// Runs `body` in a child process, as the unprivileged user when the tests run as root and as the
// tests' own user otherwise; its result (0 for a pass) is the child's exit status, and any other
// ending gives -1. The child never returns into the test.
inline int in_unprivileged_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 ||
             ::setresgid(kUnprivilegedGroup, kUnprivilegedGroup, kUnprivilegedGroup) != 0 ||
             ::setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0)) {
            ::_exit(100);
        }
        int result = 101;
        try {
            result = body();
        } catch (...) {
            result = 102;
        }
        ::_exit(result);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace mirtak
