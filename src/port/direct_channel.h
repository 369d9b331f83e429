#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port/channel_ports.h"
#include "port/parport_discovery.h"
#include "port/port_channel.h"
#include "port/ppdev_claim.h"

namespace mirtak {

// The privileged instructions the direct channel uses, so that a test can stand in for them.
// ioperm follows the POSIX contract (-1 and errno on failure).
struct DirectCalls {
    std::function<int(unsigned long from, unsigned long count, int on)> ioperm;
    std::function<std::uint8_t(std::uint16_t port)> in;
    std::function<void(std::uint8_t value, std::uint16_t port)> out;
};

// ioperm, inb and outb on x86-64 Linux; elsewhere ioperm fails with ENOSYS.
DirectCalls system_direct_calls();

// The kernel's ppdev driver as the direct channel meets it: the calls and where /proc and /dev are.
struct PpdevSystem {
    PpdevCalls calls;
    std::filesystem::path proc_root;
    std::filesystem::path dev_root;
};

// Port I/O straight from user space, for root only. It asks for the data, status and control
// registers of the three standard ports, and of the port at `card_base` when one is named (a PCI
// or PCIe card's, at $E010 say), and nothing more: register codes above 2 fail, because at $3BC the
// next addresses belong to the display adapter. The named port takes the first card selector
// (ChannelPort); any other nibble reaches $278, as the address byte has it. ioperm reaches every
// I/O address since Linux 2.6.8, a card's above $3FF too, so iopl, which would open the whole I/O
// space, is never asked for. Where the kernel has a ppdev device for a port the channel reaches,
// the channel first claims that device for itself alone and holds it for the whole run, and stays
// closed when it cannot, so that no other program writes the port meanwhile. Without a PpdevSystem
// nothing is claimed. It lists the three standard bases and the named one: a port may answer at a
// standard base that the kernel does not list, so only start-up's probe tells which exist.
class DirectChannel : public PortChannel {
  public:
    explicit DirectChannel(DirectCalls calls, std::optional<PpdevSystem> ppdev = std::nullopt,
                           std::optional<std::uint16_t> card_base = std::nullopt);
    ~DirectChannel() override;
    DirectChannel(const DirectChannel&) = delete;
    DirectChannel& operator=(const DirectChannel&) = delete;

    std::string name() const override { return "direct"; }
    bool is_open() const override { return open_; }
    int open_error() const override { return open_error_; }
    std::string open_hint() const override;
    std::vector<ChannelPort> ports() const override { return table_.ports(); }
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override;

  private:
    bool claim_ppdev_devices(const std::vector<ParportDevice>& devices);
    void release_ppdev_devices();
    void release(std::size_t granted);
    std::uint16_t io_address(std::uint8_t address) const;

    DirectCalls calls_;
    std::optional<PpdevSystem> ppdev_;
    PortTable table_;
    std::vector<std::uint16_t> asked_;       // the bases ioperm is asked for, in order
    std::array<std::uint16_t, 16> bases_{};  // by the address byte's high nibble
    std::vector<int> claims_;
    bool open_ = false;
    int open_error_ = 0;
    std::string claim_hint_;
};

}  // namespace mirtak
