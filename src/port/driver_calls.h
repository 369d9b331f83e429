#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mirtak {

// A Windows handle or module handle as an integer, so that the channel's logic builds and is tested
// on any system. The device's invalid value has all bits set; the other calls give 0 on failure.
using OsHandle = std::uintptr_t;
inline constexpr OsHandle kInvalidOsHandle = ~OsHandle{0};

// The Windows calls the driver channel makes, with their Win32 contract (results, last-error
// value), so that a test can stand in for the system. The six service-control functions are not
// linked: the channel looks them up in ADVAPI32.DLL by name, and each call goes through the entry
// that the look-up found (`entry`).
struct DriverCalls {
    // GetVersionExA with a version record of `record_size` bytes; gives its platform id.
    std::function<bool(std::uint32_t record_size, std::uint32_t& platform_id)> get_version;
    // CreateFileA with no security attributes and no template.
    std::function<OsHandle(const char* path, std::uint32_t access, std::uint32_t share,
                           std::uint32_t disposition, std::uint32_t attributes)>
        create_file;
    // DeviceIoControl with no byte count kept and no overlapped structure.
    std::function<bool(OsHandle device, std::uint32_t code, void* in, std::uint32_t in_size,
                       void* out, std::uint32_t out_size)>
        device_io_control;
    std::function<bool(OsHandle handle)> close_handle;
    std::function<void(std::uint32_t error)> set_last_error;
    std::function<std::uint32_t()> get_last_error;
    // GetModuleFileNameA of the executable: its full path.
    std::function<std::string()> executable_path;
    std::function<OsHandle(const char* name)> load_library;
    std::function<void*(OsHandle module, const char* name)> get_proc_address;
    std::function<bool(OsHandle module)> free_library;

    std::function<OsHandle(void* entry, const char* machine, const char* database,
                           std::uint32_t access)>
        open_sc_manager;
    std::function<bool(void* entry, OsHandle handle)> close_service_handle;
    // CreateServiceA with no load-order group, tag, dependencies, account or password.
    std::function<OsHandle(void* entry, OsHandle manager, const char* name,
                           const char* display_name, std::uint32_t access, std::uint32_t type,
                           std::uint32_t start, std::uint32_t error_control,
                           const char* binary_path)>
        create_service;
    std::function<bool(void* entry, OsHandle service, std::uint32_t argc, const char** argv)>
        start_service;
    std::function<OsHandle(void* entry, OsHandle manager, const char* name, std::uint32_t access)>
        open_service;
    std::function<bool(void* entry, OsHandle service)> delete_service;
};

// kernel32 and ADVAPI32.DLL on Windows. Elsewhere there is no such system: the version query
// fails, the device never opens and the last-error value is ERROR_CALL_NOT_IMPLEMENTED (120).
DriverCalls system_driver_calls();

}  // namespace mirtak
