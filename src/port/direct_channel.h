#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
// registers of the three ports and nothing more: register codes above 2 fail, because at $3BC the
// next addresses belong to the display adapter. Where the kernel has a ppdev device for one of the
// three ports, the channel first claims that device for itself alone and holds it for the whole
// run, and stays closed when it cannot, so that no other program writes the port meanwhile.
// Without a PpdevSystem nothing is claimed. It reaches all three bases: a port may answer there
// that the kernel does not list, so only start-up's probe tells which exist.
class DirectChannel : public PortChannel {
  public:
    explicit DirectChannel(DirectCalls calls, std::optional<PpdevSystem> ppdev = std::nullopt);
    ~DirectChannel() override;
    DirectChannel(const DirectChannel&) = delete;
    DirectChannel& operator=(const DirectChannel&) = delete;

    std::string name() const override { return "direct"; }
    bool is_open() const override { return open_; }
    int open_error() const override { return open_error_; }
    std::string open_hint() const override;
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override;

  private:
    bool claim_ppdev_devices();
    void release_ppdev_devices();
    void release(std::size_t granted);

    DirectCalls calls_;
    std::optional<PpdevSystem> ppdev_;
    std::array<int, 3> claims_{-1, -1, -1};  // $3BC, $378, $278
    bool open_ = false;
    int open_error_ = 0;
    std::string claim_hint_;
};

}  // namespace mirtak
