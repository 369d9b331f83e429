#include "port/ppdev_channel.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "port/lpt_constants.h"
#include "port/parport_discovery.h"

namespace mirtak {

PpdevChannel::PpdevChannel(PpdevCalls calls, const std::filesystem::path& proc_root,
                           const std::filesystem::path& dev_root)
    : calls_(std::move(calls)) {
    fds_.fill(-1);
    bool any_device = false;
    for (const ParportDevice& port : find_parports(proc_root, dev_root)) {
        const std::optional<std::uint8_t> selector = table_.selector_for(port.base);
        if (!selector) {
            continue;
        }
        any_device = true;
        if (!port.holder.empty()) {
            // PPCLAIM would wait for as long as the holder keeps the port, and the program would
            // hang at start-up without a word: a port in use is reported as busy instead.
            note_failure(EBUSY, port.device);
            continue;
        }
        const int fd = claim_ppdev_exclusively(calls_, port.device);
        if (fd < 0) {
            note_failure(errno, port.device);
            continue;
        }
        table_.take(port.base, port.device.filename().string());
        held_.push_back(fd);
        fds_[*selector >> 4] = fd;
    }
    const int fd_278 = fds_[LPT_SEL_3 >> 4];
    for (std::size_t nibble = 0; nibble < fds_.size(); ++nibble) {
        const bool standard = nibble == (LPT_SEL_1 >> 4) || nibble == (LPT_SEL_2 >> 4);
        if (fds_[nibble] < 0 && !standard) {
            fds_[nibble] = fd_278;
        }
    }
    if (is_open()) {
        open_error_ = 0;
        open_hint_.clear();
    } else if (!any_device) {
        open_error_ = ENODEV;
        const std::vector<std::filesystem::path> printers = find_usb_printers(dev_root);
        usb_printer_only_ = !printers.empty();
        open_hint_ = usb_printer_only_
                         ? usb_printer_hint(printers)
                         : "Ядро не сообщает ни одного параллельного порта: если порт есть, "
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
    for (const int fd : held_) {
        release_ppdev_claim(calls_, fd);
    }
}

// Someone who plugged in a USB adapter expects it to drive the machine: that it cannot is told
// on auto too.
bool PpdevChannel::quietly_absent() const {
    return PortChannel::quietly_absent() && !usb_printer_only_;
}

std::string usb_printer_hint(const std::vector<std::filesystem::path>& printers) {
    std::string names;
    for (const std::filesystem::path& printer : printers) {
        names += (names.empty() ? "" : ", ") + printer.string();
    }
    return "Есть только USB-адаптер принтера (" + names +
           "), а не параллельный порт: он передаёт принтеру поток байтов и не может выставлять "
           "выводы по одному, поэтому станком управлять не может; подойдёт параллельный порт на "
           "плате PCI или PCIe.";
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
