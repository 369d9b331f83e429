#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "port/port_channel.h"
#include "port/ppdev_claim.h"

namespace mirtak {

// Real parallel ports through the kernel's ppdev driver. Each selector reaches the /dev/parportN
// whose base address the kernel reports as $3BC, $378 or $278; each device is opened and claimed
// for this program alone at construction, held so for the whole run, and released and closed at
// destruction; a device that another driver has claimed is left alone and reported busy (EBUSY),
// as claiming it would wait until that driver lets go. The channel is open when at least one such
// device could be opened and claimed; a selector without a device fails its accesses.
class PpdevChannel : public PortChannel {
  public:
    PpdevChannel(PpdevCalls calls, const std::filesystem::path& proc_root,
                 const std::filesystem::path& dev_root);
    ~PpdevChannel() override;
    PpdevChannel(const PpdevChannel&) = delete;
    PpdevChannel& operator=(const PpdevChannel&) = delete;

    std::string name() const override { return "ppdev"; }
    bool is_open() const override { return open_; }
    int open_error() const override { return open_error_; }
    std::string open_hint() const override { return open_hint_; }
    // The bases whose device this channel holds.
    std::array<bool, 3> reachable_bases() const override;
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override;

  private:
    void note_failure(int error, const std::filesystem::path& device);
    int fd_for(std::uint8_t address) const;

    PpdevCalls calls_;
    std::array<int, 3> fds_{-1, -1, -1};  // $3BC, $378, $278
    bool open_ = false;
    int open_error_ = 0;
    std::string open_hint_;
};

}  // namespace mirtak
