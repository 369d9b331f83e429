#include "port/ppdev_channel.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "port/lpt_constants.h"
#include "port/parport_discovery.h"

namespace mirtak {

namespace {

constexpr std::array<std::uint16_t, 3> kBases{LPT_BASE_1, LPT_BASE_2, LPT_BASE_3};

std::size_t slot_of_base(std::uint16_t base) {
    for (std::size_t i = 0; i < kBases.size(); ++i) {
        if (kBases[i] == base) {
            return i;
        }
    }
    return kBases.size();
}

std::string hint_for(int error, const std::filesystem::path& device) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "Нет доступа к " + device.string() +
                   ": добавьте пользователя в группу lp и войдите заново.";
        case ENOENT:
            return "Нет устройства " + device.string() +
                   ": загрузите модуль ядра ppdev (modprobe ppdev).";
        case EBUSY:
            return "Порт " + device.string() + " занят другой программой.";
        default:
            return {};
    }
}

}  // namespace

PpdevCalls system_ppdev_calls() {
    return PpdevCalls{
        [](const char* path, int flags) { return ::open(path, flags); },
        [](int fd) { return ::close(fd); },
        [](int fd, unsigned long request, unsigned char* arg) { return ::ioctl(fd, request, arg); },
    };
}

PpdevChannel::PpdevChannel(PpdevCalls calls, const std::filesystem::path& proc_root,
                           const std::filesystem::path& dev_root)
    : calls_(std::move(calls)) {
    bool any_device = false;
    for (const ParportDevice& port : find_parports(proc_root, dev_root)) {
        const std::size_t slot = slot_of_base(port.base);
        if (slot == kBases.size() || fds_[slot] >= 0) {
            continue;
        }
        any_device = true;
        if (!port.holder.empty()) {
            // PPCLAIM would wait for as long as the holder keeps the port, and the program would
            // hang at start-up without a word: a port in use is reported as busy instead.
            note_failure(EBUSY, port.device);
            continue;
        }
        open_device(slot, port.device);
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
        open_hint_ = hint_for(error, device);
    }
}

void PpdevChannel::open_device(std::size_t slot, const std::filesystem::path& device) {
    const int fd = calls_.open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        note_failure(errno, device);
        return;
    }
    if (calls_.ioctl(fd, PPCLAIM, nullptr) < 0) {
        const int error = errno;
        calls_.close(fd);
        note_failure(error, device);
        return;
    }
    fds_[slot] = fd;
}

PpdevChannel::~PpdevChannel() {
    for (const int fd : fds_) {
        if (fd >= 0) {
            calls_.ioctl(fd, PPRELEASE, nullptr);
            calls_.close(fd);
        }
    }
}

int PpdevChannel::fd_for(std::uint8_t address) const {
    return fds_[slot_of_base(base_for_address(address))];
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
