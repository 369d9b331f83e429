#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace mirtak {

// The system calls a ppdev claim makes, with the POSIX contract (-1 and errno on failure), so that
// a test can stand in for the kernel.
struct PpdevCalls {
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd)> close;
    std::function<int(int fd, unsigned long request, unsigned char* arg)> ioctl;
};

PpdevCalls system_ppdev_calls();

// Opens a /dev/parportN and claims the port for this program alone (PPEXCL, then PPCLAIM). The
// kernel then refuses every other program's claim at once, so no other program can take the port
// mid-run and leave this one asleep at its next access. A port that some other driver has
// registered on is refused with ENXIO. Returns the descriptor, or -1 with errno set.
int claim_ppdev_exclusively(const PpdevCalls& calls, const std::filesystem::path& device);

// Gives back a claim that claim_ppdev_exclusively made.
void release_ppdev_claim(const PpdevCalls& calls, int fd);

// What the operator is told when `device` could not be opened or claimed, empty when nothing
// helpful can be said.
std::string ppdev_failure_hint(int error, const std::filesystem::path& device);

}  // namespace mirtak
