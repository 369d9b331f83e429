/*
 * Reaches parallel ports by user-space port I/O, with access settled once, in the constructor.
 * That claims the matching ppdev devices, asks ioperm for three registers at each base, then fills
 * the nibble table and the port list; a failure on the way gives back what was obtained and leaves
 * the channel closed with an error code. Reads and writes then only check the register code and
 * look the base up by the address byte's high nibble. The destructor undoes the grants and claims
 * of an open channel.
 */
#include "port/direct_channel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "port/lpt_constants.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/io.h>
#endif

namespace mirtak {

namespace {

constexpr std::array<std::uint16_t, 3> kStandardBases{LPT_BASE_1, LPT_BASE_2, LPT_BASE_3};
constexpr unsigned long kRegisters = 3;  // data, status, control

// Only the low three bits count: 0x22 passes as register 2, 0x23 is refused.
bool reachable(std::uint8_t address) {
    return (address & 7) < kRegisters;
}

}  // namespace

#if defined(__x86_64__) && defined(__linux__)
DirectCalls system_direct_calls() {
    return DirectCalls{
        [](unsigned long from, unsigned long count, int on) { return ::ioperm(from, count, on); },
        [](std::uint16_t port) { return static_cast<std::uint8_t>(::inb(port)); },
        [](std::uint8_t value, std::uint16_t port) { ::outb(value, port); },
    };
}
#else
DirectCalls system_direct_calls() {
    return DirectCalls{
        [](unsigned long, unsigned long, int) {
            // The constructor keeps this value as the open error, and open_hint turns it into the
            // advice to use ppdev.
            errno = ENOSYS;
            return -1;
        },
        [](std::uint16_t) { return std::uint8_t{0xFF}; },
        [](std::uint8_t, std::uint16_t) {},
    };
}
#endif

DirectChannel::DirectChannel(DirectCalls calls, std::optional<PpdevSystem> ppdev,
                             std::optional<std::uint16_t> card_base)
    : calls_(std::move(calls)),
      ppdev_(std::move(ppdev)),
      asked_(kStandardBases.begin(), kStandardBases.end()) {
    // A standard base is in the list already; a second entry would be taken twice in the port
    // table.
    if (card_base && !standard_selector(*card_base)) {
        asked_.push_back(*card_base);
    }
    std::vector<ParportDevice> devices;
    if (ppdev_) {
        devices = find_parports(ppdev_->proc_root, ppdev_->dev_root);
        // Devices at bases this channel does not ask for stay unclaimed, free for other programs.
        std::erase_if(devices, [this](const ParportDevice& d) {
            return std::find(asked_.begin(), asked_.end(), d.base) == asked_.end();
        });
    }
    if (!claim_ppdev_devices(devices)) {
        release_ppdev_devices();
        return;
    }
    for (std::size_t i = 0; i < asked_.size(); ++i) {
        if (calls_.ioperm(asked_[i], kRegisters, 1) < 0) {
            // Saved before the releases, whose own ioperm calls may change errno. Only the i bases
            // granted so far are given back.
            open_error_ = errno;
            release(i);
            release_ppdev_devices();
            return;
        }
    }
    // Every nibble gets its default first, $278 for those that name no port; the loop below then
    // overrides the nibbles of the ports taken. With a card at $E010 the selector is 0x40, so
    // entry 4 changes from $278 to $E010.
    for (std::size_t nibble = 0; nibble < bases_.size(); ++nibble) {
        bases_[nibble] = base_for_address(static_cast<std::uint8_t>(nibble << 4));
    }
    for (const std::uint16_t base : asked_) {
        const auto device = std::find_if(devices.begin(), devices.end(),
                                         [base](const ParportDevice& d) { return d.base == base; });
        const ChannelPort port =
            table_.take(base, device != devices.end() ? device->device.filename().string() : "");
        bases_[port.selector >> 4] = base;
    }
    open_ = true;
}

DirectChannel::~DirectChannel() {
    // A constructor that failed has already released everything, so a closed channel has nothing
    // left to undo.
    if (open_) {
        release(asked_.size());
        release_ppdev_devices();
    }
}

// A device node that does not exist, or a port that the kernel has no ppdev device for, leaves
// nothing to claim; any other failure means that the port may be someone else's.
bool DirectChannel::claim_ppdev_devices(const std::vector<ParportDevice>& devices) {
    std::vector<std::uint16_t> claimed;
    for (const ParportDevice& port : devices) {
        // A base listed twice is claimed once: a second exclusive claim on the same port could
        // fail against our own.
        if (std::find(claimed.begin(), claimed.end(), port.base) != claimed.end()) {
            continue;
        }
        // A port with a known holder counts as busy without an attempt to claim it.
        int error = EBUSY;
        if (port.holder.empty()) {
            const int fd = claim_ppdev_exclusively(ppdev_->calls, port.device);
            if (fd >= 0) {
                claims_.push_back(fd);
                claimed.push_back(port.base);
                continue;
            }
            error = errno;
            if (error == ENOENT || error == ENODEV) {
                continue;
            }
        }
        open_error_ = error;
        claim_hint_ = ppdev_failure_hint(error, port.device);
        return false;
    }
    return true;
}

void DirectChannel::release_ppdev_devices() {
    for (const int fd : claims_) {
        release_ppdev_claim(ppdev_->calls, fd);
    }
    claims_.clear();
}

void DirectChannel::release(std::size_t granted) {
    for (std::size_t i = 0; i < granted; ++i) {
        calls_.ioperm(asked_[i], kRegisters, 0);
    }
}

// With the standard table, 0x21 gives entry 2, $378, plus register 1: $379.
std::uint16_t DirectChannel::io_address(std::uint8_t address) const {
    return static_cast<std::uint16_t>(bases_[address >> 4] + (address & 7));
}

std::string DirectChannel::open_hint() const {
    // The claim's advice goes first, since a refused claim may also leave EACCES, which would
    // otherwise bring up the advice about root.
    if (!claim_hint_.empty()) {
        return claim_hint_;
    }
    if (open_error_ == EPERM || open_error_ == EACCES) {
        return "Прямой доступ к портам разрешён только root: запустите от root или выберите "
               "--port ppdev.";
    }
    if (open_error_ == ENOSYS) {
        return "Прямой доступ к портам в этой системе невозможен: выберите --port ppdev.";
    }
    return {};
}

bool DirectChannel::read(std::uint8_t address, std::uint8_t& value) {
    // On failure `value` keeps what the caller put there.
    if (!open_ || !reachable(address)) {
        return false;
    }
    value = calls_.in(io_address(address));
    return true;
}

bool DirectChannel::write(std::uint8_t address, std::uint8_t value) {
    if (!open_ || !reachable(address)) {
        return false;
    }
    calls_.out(value, io_address(address));
    return true;
}

bool DirectChannel::write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept {
    return write(address, value);
}

}  // namespace mirtak
