#include "port/driver_channel.h"

#include <utility>

namespace mirtak {

namespace {

constexpr const char* kDevicePath = "\\\\.\\LptAccessAgent";
constexpr std::uint32_t kReadCode = 0x220050;   // device type 0x22, function 0x14, buffered
constexpr std::uint32_t kWriteCode = 0x220060;  // device type 0x22, function 0x18, buffered

constexpr const char* kServiceName = "lptwdmio";
constexpr const char* kServiceDisplayName = "LPT port direct access service";
constexpr const char* kDriverFileName = "LPTWDMIO.SYS";
constexpr const char* kAdvapiName = "ADVAPI32.DLL";

// The Win32 values the channel passes; declared here so that its logic builds without windows.h.
constexpr std::uint32_t kVersionRecordSize = 148;  // OSVERSIONINFOA
constexpr std::uint32_t kPlatformNt = 2;           // VER_PLATFORM_WIN32_NT
constexpr std::uint32_t kGenericReadWrite = 0xC0000000;
constexpr std::uint32_t kShareReadWrite = 0x3;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kManagerAllAccess = 0xF003F;
constexpr std::uint32_t kServiceAllAccess = 0xF01FF;
constexpr std::uint32_t kKernelDriver = 1;
constexpr std::uint32_t kDemandStart = 3;
constexpr std::uint32_t kErrorNormal = 1;

// The folder of a path with its trailing separator, empty for a bare file name.
std::string folder_of(const std::string& path) {
    const std::size_t end = path.find_last_of("\\/");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

}  // namespace

DriverChannel::DriverChannel(DriverCalls calls) : calls_(std::move(calls)) {
    std::uint32_t platform = 0;
    is_nt_ = calls_.get_version(kVersionRecordSize, platform) && platform == kPlatformNt;
    handle_ = open_device();
    if (handle_ == kInvalidOsHandle && is_nt_) {
        install_and_start_service();
        handle_ = open_device();
    }
    // Taken at once: the start-up message shows it later, when other calls have set it anew.
    open_error_ = is_open() ? 0 : calls_.get_last_error();
}

DriverChannel::~DriverChannel() {
    if (handle_ != kInvalidOsHandle) {
        calls_.close_handle(handle_);
    }
    if (service_started_ && is_nt_ && advapi_module_ != 0) {
        delete_started_service();
    }
    if (advapi_module_ != 0) {
        calls_.free_library(advapi_module_);
    }
}

OsHandle DriverChannel::open_device() {
    calls_.set_last_error(0);
    return calls_.create_file(kDevicePath, kGenericReadWrite, kShareReadWrite, kOpenExisting,
                              kAttributeNormal);
}

// All six are looked up even when one is missing; the service steps need every one.
bool DriverChannel::look_up_service_entries() {
    entries_.open_sc_manager = calls_.get_proc_address(advapi_module_, "OpenSCManagerA");
    entries_.close_service_handle = calls_.get_proc_address(advapi_module_, "CloseServiceHandle");
    entries_.create_service = calls_.get_proc_address(advapi_module_, "CreateServiceA");
    entries_.start_service = calls_.get_proc_address(advapi_module_, "StartServiceA");
    entries_.open_service = calls_.get_proc_address(advapi_module_, "OpenServiceA");
    entries_.delete_service = calls_.get_proc_address(advapi_module_, "DeleteService");
    return entries_.open_sc_manager != nullptr && entries_.close_service_handle != nullptr &&
           entries_.create_service != nullptr && entries_.start_service != nullptr &&
           entries_.open_service != nullptr && entries_.delete_service != nullptr;
}

// Every failure here is silent: the second open of the device decides. A service that exists
// from an earlier run is opened and started again, and a start that fails (the service runs
// already) still counts as started, so that this run deletes it at the end.
void DriverChannel::install_and_start_service() {
    advapi_module_ = calls_.load_library(kAdvapiName);
    if (advapi_module_ == 0 || !look_up_service_entries()) {
        return;
    }
    const OsHandle manager =
        calls_.open_sc_manager(entries_.open_sc_manager, nullptr, nullptr, kManagerAllAccess);
    if (manager == 0) {
        return;
    }
    driver_path_ = folder_of(calls_.executable_path()) + kDriverFileName;
    OsHandle service = calls_.create_service(entries_.create_service, manager, kServiceName,
                                             kServiceDisplayName, kServiceAllAccess, kKernelDriver,
                                             kDemandStart, kErrorNormal, driver_path_.c_str());
    if (service == 0) {
        service =
            calls_.open_service(entries_.open_service, manager, kServiceName, kServiceAllAccess);
    }
    if (service != 0) {
        service_args_ = nullptr;
        calls_.start_service(entries_.start_service, service, 0, &service_args_);
        service_started_ = true;
        calls_.close_service_handle(entries_.close_service_handle, service);
    }
    calls_.close_service_handle(entries_.close_service_handle, manager);
}

// The service is deleted without a stop request: the driver keeps running until the system
// unloads it, and the next run finds no service and installs it afresh.
void DriverChannel::delete_started_service() {
    const OsHandle manager =
        calls_.open_sc_manager(entries_.open_sc_manager, nullptr, nullptr, kManagerAllAccess);
    if (manager == 0) {
        return;
    }
    const OsHandle service =
        calls_.open_service(entries_.open_service, manager, kServiceName, kServiceAllAccess);
    if (service != 0) {
        calls_.delete_service(entries_.delete_service, service);
        calls_.close_service_handle(entries_.close_service_handle, service);
    }
    calls_.close_service_handle(entries_.close_service_handle, manager);
}

// One call for the whole buffer, which is both input and output. The driver reports a failure
// through the last-error value only; the call's result and byte count say nothing reliable.
bool DriverChannel::transfer(std::uint32_t code, std::uint8_t* pairs,
                             std::uint32_t count) noexcept {
    const std::uint32_t size = 2 * count;
    calls_.set_last_error(0);
    calls_.device_io_control(handle_, code, pairs, size, pairs, size);
    return calls_.get_last_error() == 0;
}

bool DriverChannel::read(std::uint8_t address, std::uint8_t& value) {
    if (!is_open()) {
        return false;
    }
    std::uint8_t pair[2] = {address, value};
    if (!transfer(kReadCode, pair, 1)) {
        return false;
    }
    value = pair[1];
    return true;
}

bool DriverChannel::write(std::uint8_t address, std::uint8_t value) {
    if (!is_open()) {
        return false;
    }
    std::uint8_t pair[2] = {address, value};
    return transfer(kWriteCode, pair, 1);
}

// A pair on the stack and one driver call: nothing allocates or locks.
bool DriverChannel::write_in_emergency(std::uint8_t address, std::uint8_t value) noexcept {
    return write(address, value);
}

}  // namespace mirtak
