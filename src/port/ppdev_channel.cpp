#include "port/ppdev_channel.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <utility>

#include "port/lpt_constants.h"
#include "port/parport_discovery.h"

namespace mirtak {

PpdevChannel::PpdevChannel(PpdevCalls calls, const std::filesystem::path& proc_root,
                           const std::filesystem::path& dev_root)
    : calls_(std::move(calls)) {
    bool any_device = false;
    for (const ParportDevice& port : find_parports(proc_root, dev_root)) {
        const std::size_t slot = lpt_slot_of_base(port.base);
        if (slot == fds_.size() || fds_[slot] >= 0) {
            continue;
        }
        any_device = true;
        if (!port.holder.empty()) {
            // PPCLAIM would wait for as long as the holder keeps the port, and the program would
            // hang at start-up without a word: a port in use is reported as busy instead.
            note_failure(EBUSY, port.device);
            continue;
        }
        fds_[slot] = claim_ppdev_exclusively(calls_, port.device);
        if (fds_[slot] < 0) {
            note_failure(errno, port.device);
        }
    }
    for (const int fd : fds_) {
        open_ = open_ || fd >= 0;
    }
    if (open_) {
        open_error_ = 0;
        open_hint_.clear();
    } else if (!any_device) {
        open_error_ = ENODEV;
        open_hint_ =
            "Ядро не сообщает параллельного порта по адресу $3BC, $378 или $278: если порт есть, "
            "загрузите модуль ядра parport_pc (modprobe parport_pc).";
    }
}

// The first failure is kept for the start-up message; it is forgotten once any device opens.
void PpdevChannel::note_failure(int error, const std::filesystem::path& device) {
    if (open_error_ == 0) {
        open_error_ = error;
        open_hint_ = ppdev_failure_hint(error, device);
    }
}

PpdevChannel::~PpdevChannel() {
    for (const int fd : fds_) {
        if (fd >= 0) {
            release_ppdev_claim(calls_, fd);
        }
    }
}

std::array<bool, 3> PpdevChannel::reachable_bases() const {
    return {fds_[0] >= 0, fds_[1] >= 0, fds_[2] >= 0};
}

int PpdevChannel::fd_for(std::uint8_t address) const {
    return fds_[lpt_slot_of_base(base_for_address(address))];
}

// ppdev reaches only the three SPP registers; other register codes fail.
bool PpdevChannel::read(std::uint8_t address, std::uint8_t& value) {
    const int fd = fd_for(address);
    if (fd < 0) {
        return false;
    }
    unsigned long request = 0;
    switch (address & 7) {
        case LPT_DATA:
            request = PPRDATA;
            break;
        case LPT_STATUS:
            request = PPRSTATUS;
            break;
        case LPT_CONTROL:
            request = PPRCONTROL;
            break;
        default:
            return false;
    }
    unsigned char byte = 0;
    if (calls_.ioctl(fd, request, &byte) < 0) {
        return false;
    }
    value = byte;
    return true;
}

bool PpdevChannel::write(std::uint8_t address, std::uint8_t value) {
    const int fd = fd_for(address);
    if (fd < 0) {
        return false;
    }
    unsigned long request = 0;
    switch (address & 7) {
        case LPT_DATA:
            request = PPWDATA;
            break;
        case LPT_CONTROL:
            request = PPWCONTROL;
            break;
        default:
            return false;
    }
    unsigned char byte = value;
    return calls_.ioctl(fd, request, &byte) >= 0;
}

// Data writes only: that is all a fatal ending needs.
bool PpdevChannel::write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept {
    const int fd = fd_for(address);
    if (fd < 0 || (address & 7) != LPT_DATA) {
        return false;
    }
    unsigned char byte = value;
    return calls_.ioctl(fd, PPWDATA, &byte) >= 0;
}

}  // namespace mirtak
