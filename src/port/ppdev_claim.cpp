/*
 * Claims and releases a parallel port device through replaceable system calls, and turns the errno
 * of a failed claim into advice for the operator. A descriptor returned by the claim belongs to
 * the caller until it is handed to the release.
 */
#include "port/ppdev_claim.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace mirtak {

PpdevCalls system_ppdev_calls() {
    // open and ioctl are variadic, so lambdas give them the fixed signatures.
    return PpdevCalls{
        [](const char* path, int flags) { return ::open(path, flags); },
        [](int fd) { return ::close(fd); },
        [](int fd, unsigned long request, unsigned char* arg) { return ::ioctl(fd, request, arg); },
    };
}

int claim_ppdev_exclusively(const PpdevCalls& calls, const std::filesystem::path& device) {
    const int fd = calls.open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // PPEXCL has to precede PPCLAIM, which acts on it; if it fails, no claim is tried.
    if (calls.ioctl(fd, PPEXCL, nullptr) < 0 || calls.ioctl(fd, PPCLAIM, nullptr) < 0) {
        // close may overwrite errno, from which the caller chooses its hint.
        const int error = errno;
        calls.close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void release_ppdev_claim(const PpdevCalls& calls, int fd) {
    // Released while the descriptor is still open; it is invalid afterwards.
    calls.ioctl(fd, PPRELEASE, nullptr);
    calls.close(fd);
}

std::string ppdev_failure_hint(int error, const std::filesystem::path& device) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "Нет доступа к " + device.string() +
                   ": добавьте пользователя в группу lp и войдите заново.";
        case ENOENT:
            return "Нет устройства " + device.string() +
                   ": загрузите модуль ядра ppdev (modprobe ppdev).";
        case EBUSY:
        case ENXIO:
            return "Порт " + device.string() + " занят другой программой.";
        default:
            return {};
    }
}

}  // namespace mirtak
