#pragma once

#include <cstdint>
#include <string>

#include "port/driver_calls.h"
#include "port/port_channel.h"

namespace mirtak {

// The ports on Windows through the kernel driver LPTWDMIO.SYS, reached as the device
// \\.\LptAccessAgent. When the device does not open on the NT family, the driver beside the
// executable is installed as the on-demand service "lptwdmio", started, and the device opened once
// more; a service this object started is deleted (never stopped) at destruction. Every access is
// one device I/O control call on a buffer of pairs (address byte, data byte), judged by the
// last-error value alone. The Windows 95 family's direct port I/O is not offered: without the
// device the channel is closed.
class DriverChannel : public PortChannel {
  public:
    explicit DriverChannel(DriverCalls calls);
    ~DriverChannel() override;
    DriverChannel(const DriverChannel&) = delete;
    DriverChannel& operator=(const DriverChannel&) = delete;

    std::string name() const override { return "driver"; }
    bool is_open() const override { return handle_ != kInvalidOsHandle; }
    // The last-error value that the final open of the device left, 0 once it is open.
    int open_error() const override { return static_cast<int>(open_error_); }
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;
    bool write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept override;

    bool is_nt() const { return is_nt_; }
    bool service_started() const { return service_started_; }
    // Where the driver file was looked for; empty when the service steps did not get that far.
    const std::string& driver_path() const { return driver_path_; }

  private:
    // The six service-control functions, as found in ADVAPI32.DLL.
    struct ServiceEntries {
        void* open_sc_manager = nullptr;
        void* close_service_handle = nullptr;
        void* create_service = nullptr;
        void* start_service = nullptr;
        void* open_service = nullptr;
        void* delete_service = nullptr;
    };

    OsHandle open_device();
    bool look_up_service_entries();
    void install_and_start_service();
    void delete_started_service();
    bool transfer(std::uint32_t code, std::uint8_t* pairs, std::uint32_t count) noexcept;

    DriverCalls calls_;
    OsHandle handle_ = kInvalidOsHandle;
    bool is_nt_ = false;
    bool service_started_ = false;
    OsHandle advapi_module_ = 0;
    std::string driver_path_;
    const char* service_args_ = nullptr;
    ServiceEntries entries_;
    std::uint32_t open_error_ = 0;
};

}  // namespace mirtak
