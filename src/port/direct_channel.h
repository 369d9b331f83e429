#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "port/port_channel.h"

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

// Port I/O straight from user space, for root only. It asks for the data, status and control
// registers of the three ports and nothing more: register codes above 2 fail, because at $3BC the
// next addresses belong to the display adapter.
class DirectChannel : public PortChannel {
  public:
    explicit DirectChannel(DirectCalls calls);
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
    void release(std::size_t granted);

    DirectCalls calls_;
    bool open_ = false;
    int open_error_ = 0;
};

}  // namespace mirtak
