/*
 * Fills the DriverCalls table through which the driver channel reaches the operating system. On
 * Windows the entries forward to Win32 and convert between integer handles and native ones; the
 * service-control entries call through a pointer that the caller looked up with get_proc_address.
 * Elsewhere the entries are stubs that report failure, so the same channel logic builds and simply
 * stays closed. The lambdas capture nothing, and error details travel through the thread's
 * last-error value, which the caller must read before it makes another call.
 */
#include "port/driver_calls.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mirtak {

#ifdef _WIN32

namespace {

using OpenSCManagerAEntry = SC_HANDLE(WINAPI*)(LPCSTR, LPCSTR, DWORD);
using CloseServiceHandleEntry = BOOL(WINAPI*)(SC_HANDLE);
using CreateServiceAEntry = SC_HANDLE(WINAPI*)(SC_HANDLE, LPCSTR, LPCSTR, DWORD, DWORD, DWORD,
                                               DWORD, LPCSTR, LPCSTR, LPDWORD, LPCSTR, LPCSTR,
                                               LPCSTR);
using StartServiceAEntry = BOOL(WINAPI*)(SC_HANDLE, DWORD, LPCSTR*);
using OpenServiceAEntry = SC_HANDLE(WINAPI*)(SC_HANDLE, LPCSTR, DWORD);
using DeleteServiceEntry = BOOL(WINAPI*)(SC_HANDLE);

// Nothing checks the cast: Entry must be the exact signature and calling convention of the
// function whose name was looked up, or the call corrupts its arguments or the stack.
template <typename Entry>
Entry as_entry(void* entry) {
    return reinterpret_cast<Entry>(entry);
}

HANDLE as_handle(OsHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

SC_HANDLE as_sc_handle(OsHandle handle) {
    return reinterpret_cast<SC_HANDLE>(handle);
}

// A template because files, modules and services have different handle types. Failure values
// survive the conversion: a null handle becomes 0, and INVALID_HANDLE_VALUE, which is -1, becomes
// kInvalidOsHandle with all bits set.
template <typename Pointer>
OsHandle as_os_handle(Pointer pointer) {
    return reinterpret_cast<OsHandle>(pointer);
}

}  // namespace

DriverCalls system_driver_calls() {
    return DriverCalls{
        .get_version =
            [](std::uint32_t record_size, std::uint32_t& platform_id) {
                OSVERSIONINFOA info{};
                // GetVersionExA reads this field to learn which record it was given and fails on a
                // size it does not know. The driver channel passes 148: five 4-byte fields and a
                // 128-byte text.
                info.dwOSVersionInfoSize = record_size;
                // On failure platform_id is left alone, so the caller needs the result as well as
                // the value.
                if (GetVersionExA(&info) == 0) {
                    return false;
                }
                platform_id = info.dwPlatformId;
                return true;
            },
        .create_file =
            [](const char* path, std::uint32_t access, std::uint32_t share,
               std::uint32_t disposition, std::uint32_t attributes) {
                // With null security attributes the handle is not inherited by child processes.
                return as_os_handle(
                    CreateFileA(path, access, share, nullptr, disposition, attributes, nullptr));
            },
        .device_io_control =
            [](OsHandle device, std::uint32_t code, void* in, std::uint32_t in_size, void* out,
               std::uint32_t out_size) {
                // Win32 requires a place for the byte count when no overlapped structure is given,
                // so this variable must stay even though its value is dropped.
                DWORD returned = 0;
                return DeviceIoControl(as_handle(device), code, in, in_size, out, out_size,
                                       &returned, nullptr) != 0;
            },
        .close_handle = [](OsHandle handle) { return CloseHandle(as_handle(handle)) != 0; },
        .set_last_error = [](std::uint32_t error) { SetLastError(error); },
        .get_last_error = [] { return static_cast<std::uint32_t>(GetLastError()); },
        .executable_path =
            [] {
                // The length of the path is not known beforehand, so the buffer grows until the
                // whole path fits.
                std::string path(MAX_PATH, '\0');
                for (;;) {
                    const DWORD size = static_cast<DWORD>(path.size());
                    const DWORD length = GetModuleFileNameA(nullptr, path.data(), size);
                    // A result equal to the buffer size means that the path was cut off. With
                    // MAX_PATH at 260, a result of 260 leads to a second try with 520 bytes, while
                    // 259 or less is complete. A failed call gives 0, which also ends the loop and
                    // returns an empty string.
                    if (length < size) {
                        // Cuts off the unused NUL bytes, which would otherwise count as part of
                        // the string.
                        path.resize(length);
                        return path;
                    }
                    path.resize(2 * path.size());
                }
            },
        .load_library = [](const char* name) { return as_os_handle(LoadLibraryA(name)); },
        .get_proc_address =
            [](OsHandle module, const char* name) {
                // A missing name gives nullptr, which is what look_up_service_entries tests for.
                return reinterpret_cast<void*>(
                    GetProcAddress(reinterpret_cast<HMODULE>(module), name));
            },
        .free_library =
            [](OsHandle module) { return FreeLibrary(reinterpret_cast<HMODULE>(module)) != 0; },
        .open_sc_manager =
            [](void* entry, const char* machine, const char* database, std::uint32_t access) {
                // Null for both machine and database, as the driver channel passes, means the
                // active service database of this computer.
                return as_os_handle(
                    as_entry<OpenSCManagerAEntry>(entry)(machine, database, access));
            },
        .close_service_handle =
            [](void* entry, OsHandle handle) {
                return as_entry<CloseServiceHandleEntry>(entry)(as_sc_handle(handle)) != 0;
            },
        .create_service =
            [](void* entry, OsHandle manager, const char* name, const char* display_name,
               std::uint32_t access, std::uint32_t type, std::uint32_t start,
               std::uint32_t error_control, const char* binary_path) {
                // Gives 0 when a service of that name already exists, as after an earlier run that
                // did not delete it; the driver channel then turns to open_service.
                return as_os_handle(as_entry<CreateServiceAEntry>(entry)(
                    as_sc_handle(manager), name, display_name, access, type, start, error_control,
                    binary_path, nullptr, nullptr, nullptr, nullptr, nullptr));
            },
        .start_service =
            [](void* entry, OsHandle service, std::uint32_t argc, const char** argv) {
                // False also covers a service that is running already, so this result alone does
                // not tell that the driver is absent.
                return as_entry<StartServiceAEntry>(entry)(as_sc_handle(service), argc, argv) != 0;
            },
        .open_service =
            [](void* entry, OsHandle manager, const char* name, std::uint32_t access) {
                return as_os_handle(
                    as_entry<OpenServiceAEntry>(entry)(as_sc_handle(manager), name, access));
            },
        .delete_service =
            [](void* entry, OsHandle service) {
                // DeleteService only marks the service. The entry goes away once the service is no
                // longer running and its last handle is closed, so the caller still has to close
                // this one.
                return as_entry<DeleteServiceEntry>(entry)(as_sc_handle(service)) != 0;
            },
    };
}

#else

namespace {

constexpr std::uint32_t kCallNotImplemented = 120;

}  // namespace

// Followed through the DriverChannel constructor: the failed version query leaves is_nt_ false, so
// the service steps are skipped; create_file gives the invalid handle; and open_error_ becomes
// 120. Since the last-error value here is constant and setting it does nothing, a transfer could
// not pass for a success either.
DriverCalls system_driver_calls() {
    return DriverCalls{
        .get_version = [](std::uint32_t, std::uint32_t&) { return false; },
        .create_file = [](const char*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t) { return kInvalidOsHandle; },
        .device_io_control = [](OsHandle, std::uint32_t, void*, std::uint32_t, void*,
                                std::uint32_t) { return false; },
        .close_handle = [](OsHandle) { return false; },
        .set_last_error = [](std::uint32_t) {},
        .get_last_error = [] { return kCallNotImplemented; },
        .executable_path = [] { return std::string(); },
        .load_library = [](const char*) { return OsHandle{0}; },
        .get_proc_address = [](OsHandle, const char*) -> void* { return nullptr; },
        .free_library = [](OsHandle) { return false; },
        .open_sc_manager = [](void*, const char*, const char*,
                              std::uint32_t) { return OsHandle{0}; },
        .close_service_handle = [](void*, OsHandle) { return false; },
        .create_service = [](void*, OsHandle, const char*, const char*, std::uint32_t,
                             std::uint32_t, std::uint32_t, std::uint32_t,
                             const char*) { return OsHandle{0}; },
        .start_service = [](void*, OsHandle, std::uint32_t, const char**) { return false; },
        .open_service = [](void*, OsHandle, const char*, std::uint32_t) { return OsHandle{0}; },
        .delete_service = [](void*, OsHandle) { return false; },
    };
}

#endif

}  // namespace mirtak
