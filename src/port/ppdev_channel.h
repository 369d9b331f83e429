#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "port/channel_ports.h"
#include "port/port_channel.h"
#include "port/ppdev_claim.h"

namespace mirtak {

// Real parallel ports through the kernel's ppdev driver: every /dev/parportN the kernel lists,
// whatever its base address. $3BC, $378 and $278 keep their selectors, a port at any other base (a
// PCI or PCIe card's) takes a card selector in the kernel's order (see ChannelPort). Each device
// is opened and claimed for this program alone at construction, held so for the whole run, and
// released and closed at destruction; a device that another driver has claimed is left alone and
// reported busy (EBUSY), as claiming it would wait until that driver lets go. The channel is open
// when at least one device could be opened and claimed; a selector without a device fails its
// accesses. With no parallel port at all but a USB printer adapter, the advice says why that
// adapter cannot drive a machine.
class PpdevChannel : public PortChannel {
  public:
    PpdevChannel(PpdevCalls calls, const std::filesystem::path& proc_root,
                 const std::filesystem::path& dev_root);
    ~PpdevChannel() override;
    PpdevChannel(const PpdevChannel&) = delete;
    PpdevChannel& operator=(const PpdevChannel&) = delete;

    std::string name() const override { return "ppdev"; }
    bool is_open() const override { return !held_.empty(); }
    int open_error() const override { return open_error_; }
    std::string open_hint() const override { return open_hint_; }
    bool quietly_absent() const override;
    // The ports whose device this channel holds.
    std::vector<ChannelPort> ports() const override { return table_.ports(); }
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override;

  private:
    void note_failure(int error, const std::filesystem::path& device);
    int fd_for(std::uint8_t address) const { return fds_[address >> 4]; }

    PpdevCalls calls_;
    PortTable table_;
    std::vector<int> held_;
    // By the address byte's high nibble: the descriptor of its port, and a nibble that names no
    // port held reaches $278's, as the address byte has it; -1 where there is none.
    std::array<int, 16> fds_{};
    bool usb_printer_only_ = false;
    int open_error_ = 0;
    std::string open_hint_;
};

// What the operator is told when the only "parallel" devices are USB printer adapters (`printers`,
// /dev/usb/lpN): what they are, why no machine can be driven through them, and what works instead.
std::string usb_printer_hint(const std::vector<std::filesystem::path>& printers);

}  // namespace mirtak
