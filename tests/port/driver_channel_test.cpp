/*
 * Drives DriverChannel through a fake set of Windows calls that logs each call with its arguments,
 * so the tests fix the exact order of the channel's work. Construction tries the device and, if
 * that fails under NT, installs or opens the service, starts it and tries the device again. The
 * destructor closes the device, deletes the service if it was started and unloads the library.
 * Transfers carry a pair of an address byte and a data byte. Several tests build the channel in an
 * inner block and clear the log before it ends, to see what destruction adds.
 */
#include "port/driver_channel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "port/channel_factory.h"
#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"

namespace mirtak {
namespace {

// Windows as the channel sees it: every call is logged with its arguments, handles by the name of
// what they stand for. The knobs say which calls succeed.
struct FakeWindows {
    std::uint32_t platform_id = 2;
    // opens counts the attempts against this number: 1 opens the device without a service, 2 only
    // after the service steps. 0 is never matched, because opens is raised before the comparison.
    int device_opens_at = 1;  // the open attempt (1, 2...) that succeeds; 0: none does
    std::uint32_t open_error = 2;
    bool library_loads = true;
    std::string missing_entry;
    bool manager_opens = true;
    bool create_succeeds = true;
    bool service_opens = true;
    bool start_succeeds = true;
    bool transfer_returns = true;
    std::uint32_t transfer_error = 0;
    std::uint8_t register_value = 0x5A;

    std::vector<std::string> calls;
    std::vector<std::array<std::uint8_t, 2>> buffers;  // each transfer's buffer on arrival
    std::uint32_t last_error = 0;
    int opens = 0;
    int managers = 0;
    std::map<OsHandle, std::string> names;
    // Handles given out and not yet closed; an empty set after the destructor shows that nothing
    // leaked. names keeps the closed ones, so a late use is still logged by name.
    std::set<OsHandle> live;
    OsHandle next_handle = 0x100;
    // std::map never moves its elements, so an address given out for one function stays valid
    // while later look-ups add more. Only the address counts, the char is not read.
    std::map<std::string, char> entry_tokens;  // the address of each token is an entry

    // Counting up from 0x100 gives each handle its own number and stays clear of the 0 that marks
    // failure in the library, manager and service calls.
    OsHandle make(const std::string& name) {
        names[next_handle] = name;
        live.insert(next_handle);
        return next_handle++;
    }

    std::string name_of(OsHandle handle) {
        const auto it = names.find(handle);
        return it != names.end() ? it->second : "unknown";
    }

    void drop(OsHandle handle) { live.erase(handle); }

    // Each service call must come through the entry looked up for its own function.
    std::string via(void* entry, const std::string& function) {
        const auto it = entry_tokens.find(function);
        // An entry that belongs to another function, such as the StartServiceA address used for
        // OpenServiceA, puts (WRONG) in the log and so breaks the comparison with the expected
        // calls.
        return it != entry_tokens.end() && entry == &it->second ? function : function + "(WRONG)";
    }

    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
        return text;
    }

    static std::string text(const char* s) { return s == nullptr ? "null" : std::string(s); }

    // The set is ordered by handle number, which is the order of creation, so the text is
    // predictable: a library loaded before the device opened gives "advapi device " with a space
    // after each name.
    std::string live_names() {
        std::string out;
        for (const OsHandle h : live) {
            out += name_of(h) + " ";
        }
        return out;
    }

    // The lambdas hold this, so the FakeWindows must outlive the channel, whose destructor still
    // makes calls; the tests declare it first. The knobs are read at call time, so a test can
    // change them after construction.
    DriverCalls table() {
        return DriverCalls{
            .get_version =
                [this](std::uint32_t size, std::uint32_t& platform) {
                    calls.push_back("GetVersionExA " + std::to_string(size));
                    platform = platform_id;
                    return true;
                },
            .create_file =
                [this](const char* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition, std::uint32_t attributes) {
                    // The error is logged as it stood on entry, so the text shows whether the
                    // channel cleared it first, even after a service step had set, say, 1073.
                    calls.push_back("CreateFileA " + text(path) + " " + hex(access) + " " +
                                    hex(share) + " " + hex(disposition) + " " + hex(attributes) +
                                    " error was " + std::to_string(last_error));
                    ++opens;
                    if (opens == device_opens_at) {
                        return make("device");
                    }
                    last_error = open_error;
                    return kInvalidOsHandle;
                },
            .device_io_control =
                [this](OsHandle device, std::uint32_t code, void* in, std::uint32_t in_size,
                       void* out, std::uint32_t out_size) {
                    calls.push_back("DeviceIoControl " + name_of(device) + " " + hex(code) + " " +
                                    std::to_string(in_size) + " " + std::to_string(out_size) +
                                    (in == out ? " same buffer" : " other buffers"));
                    auto* pair = static_cast<std::uint8_t*>(out);
                    // Copied before the answer is stored, so for a read this shows what the
                    // channel sent, not what it got back.
                    buffers.push_back({pair[0], pair[1]});
                    // A failing transfer sets the error and leaves the data byte as it was. A
                    // successful one does not touch the error, so an old code would look like a
                    // failure if the channel had not cleared it.
                    if (transfer_error != 0) {
                        last_error = transfer_error;
                    } else if (code == 0x220050) {
                        pair[1] = register_value;
                    }
                    return transfer_returns;
                },
            .close_handle =
                [this](OsHandle handle) {
                    calls.push_back("CloseHandle " + name_of(handle));
                    drop(handle);
                    return true;
                },
            .set_last_error =
                [this](std::uint32_t error) {
                    calls.push_back("SetLastError " + std::to_string(error));
                    last_error = error;
                },
            .get_last_error =
                [this] {
                    calls.push_back("GetLastError");
                    return last_error;
                },
            .executable_path =
                [this] {
                    calls.push_back("GetModuleFileNameA");
                    // The Cyrillic folder name checks that the path's bytes pass unchanged when
                    // the file name is exchanged: C:\Станок\mirtak-cnc.exe must lead to
                    // C:\Станок\LPTWDMIO.SYS in kCreate.
                    return std::string("C:\\Станок\\mirtak-cnc.exe");
                },
            .load_library =
                [this](const char* name) {
                    calls.push_back("LoadLibraryA " + text(name));
                    if (!library_loads) {
                        last_error = 126;
                        return OsHandle{0};
                    }
                    return make("advapi");
                },
            .get_proc_address = [this](OsHandle module, const char* name) -> void* {
                calls.push_back("GetProcAddress " + name_of(module) + " " + text(name));
                if (name == missing_entry) {
                    return nullptr;
                }
                return &entry_tokens[name];
            },
            .free_library =
                [this](OsHandle module) {
                    calls.push_back("FreeLibrary " + name_of(module));
                    drop(module);
                    return true;
                },
            .open_sc_manager =
                [this](void* entry, const char* machine, const char* database,
                       std::uint32_t access) {
                    calls.push_back(via(entry, "OpenSCManagerA") + " " + text(machine) + " " +
                                    text(database) + " " + hex(access));
                    if (!manager_opens) {
                        last_error = 5;
                        return OsHandle{0};
                    }
                    // Numbered so that the log tells the manager opened for the installation
                    // (manager1) from the one opened for the deletion (manager2).
                    return make("manager" + std::to_string(++managers));
                },
            .close_service_handle =
                [this](void* entry, OsHandle handle) {
                    calls.push_back(via(entry, "CloseServiceHandle") + " " + name_of(handle));
                    drop(handle);
                    return true;
                },
            .create_service =
                [this](void* entry, OsHandle manager, const char* name, const char* display,
                       std::uint32_t access, std::uint32_t type, std::uint32_t start,
                       std::uint32_t error_control, const char* path) {
                    calls.push_back(via(entry, "CreateServiceA") + " " + name_of(manager) + " " +
                                    text(name) + " \"" + text(display) + "\" " + hex(access) + " " +
                                    hex(type) + " " + hex(start) + " " + hex(error_control) + " " +
                                    text(path));
                    if (!create_succeeds) {
                        last_error = 1073;  // the service exists
                        return OsHandle{0};
                    }
                    return make("created service");
                },
            .start_service =
                [this](void* entry, OsHandle service, std::uint32_t argc, const char** argv) {
                    // argv has to point to a list whose first element is null, not be null itself.
                    // The null test comes first so that a null argv is logged as bad instead of
                    // being dereferenced.
                    calls.push_back(via(entry, "StartServiceA") + " " + name_of(service) + " " +
                                    std::to_string(argc) + " " +
                                    (argv != nullptr && *argv == nullptr ? "{null}" : "bad argv"));
                    if (!start_succeeds) {
                        last_error = 1056;  // running already
                    }
                    return start_succeeds;
                },
            .open_service =
                [this](void* entry, OsHandle manager, const char* name, std::uint32_t access) {
                    calls.push_back(via(entry, "OpenServiceA") + " " + name_of(manager) + " " +
                                    text(name) + " " + hex(access));
                    if (!service_opens) {
                        last_error = 1060;  // no such service
                        return OsHandle{0};
                    }
                    return make("opened service");
                },
            .delete_service =
                [this](void* entry, OsHandle service) {
                    calls.push_back(via(entry, "DeleteService") + " " + name_of(service));
                    return true;
                },
        };
    }
};

using Calls = std::vector<std::string>;

// The text ends in the error seen on entry, so a match proves that SetLastError 0 came first. It
// must stand above kFirstOpen and kSecondOpen, which copy it: these objects are initialised in the
// order of their definition.
const std::string kOpen1 = "CreateFileA \\\\.\\LptAccessAgent C0000000 3 3 80 error was 0";

// The look-ups do not stop at an entry that is missing: the test case without StartServiceA
// expects this whole list.
const Calls kLookUps = {
    "LoadLibraryA ADVAPI32.DLL",
    "GetProcAddress advapi OpenSCManagerA",
    "GetProcAddress advapi CloseServiceHandle",
    "GetProcAddress advapi CreateServiceA",
    "GetProcAddress advapi StartServiceA",
    "GetProcAddress advapi OpenServiceA",
    "GetProcAddress advapi DeleteService",
};

Calls joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// What the construction does up to the service steps, and the deletion at the end.
const Calls kFirstOpen = {"GetVersionExA 148", "SetLastError 0", kOpen1};
const Calls kSecondOpen = {"SetLastError 0", kOpen1};
// The handles of the installation are closed by then, so the deletion opens the manager and the
// service anew, through the entries found earlier. The library goes last because the calls before
// it run through those entries.
const Calls kDeleteAtExit = {
    "OpenSCManagerA null null F003F", "OpenServiceA manager2 lptwdmio F01FF",
    "DeleteService opened service",   "CloseServiceHandle opened service",
    "CloseServiceHandle manager2",    "FreeLibrary advapi",
};
// After the display name come access, type, start and error control in hex, in the order
// create_service logs them, then the driver's path in the program's own folder.
const std::string kCreate =
    "CreateServiceA manager1 lptwdmio \"LPT port direct access service\" F01FF 1 3 1 "
    "C:\\Станок\\LPTWDMIO.SYS";

TEST(DriverChannel, ADeviceThatOpensAtOnceNeedsNoServiceAndIsClosedAtTheEnd) {
    FakeWindows win;
    {
        DriverChannel channel(win.table());
        EXPECT_EQ(channel.name(), "driver");
        EXPECT_TRUE(channel.is_open());
        EXPECT_TRUE(channel.is_nt());
        EXPECT_FALSE(channel.service_started());
        EXPECT_EQ(channel.open_error(), 0);
        EXPECT_EQ(win.calls, kFirstOpen);
        win.calls.clear();
    }
    EXPECT_EQ(win.calls, Calls{"CloseHandle device"});
    EXPECT_EQ(win.live_names(), "");
}

TEST(DriverChannel, InstallsAndStartsTheServiceWhenTheDeviceDoesNotOpenAndDeletesItAtTheEnd) {
    FakeWindows win;
    win.device_opens_at = 2;
    {
        DriverChannel channel(win.table());
        EXPECT_TRUE(channel.is_open());
        EXPECT_TRUE(channel.service_started());
        EXPECT_EQ(channel.driver_path(), "C:\\Станок\\LPTWDMIO.SYS");
        EXPECT_EQ(win.calls,
                  joined({kFirstOpen,
                          kLookUps,
                          {"OpenSCManagerA null null F003F", "GetModuleFileNameA", kCreate,
                           "StartServiceA created service 0 {null}",
                           "CloseServiceHandle created service", "CloseServiceHandle manager1"},
                          kSecondOpen}));
        // The service and manager handles are closed before the second open, while the library
        // stays loaded because the destructor needs its entries for the deletion.
        EXPECT_EQ(win.live_names(), "advapi device ");
        win.calls.clear();
    }
    // The device handle is closed before the service is deleted, so the channel no longer holds
    // the device when DeleteService comes.
    EXPECT_EQ(win.calls, joined({{"CloseHandle device"}, kDeleteAtExit}));
    EXPECT_EQ(win.live_names(), "");
}

// An earlier run left the service installed: creating fails, opening succeeds, and the service is
// started again (a start that fails because it runs already counts) and deleted at the end.
TEST(DriverChannel, AServiceLeftByAnEarlierRunIsOpenedStartedAgainAndDeleted) {
    // Both results must give the same log and the same service_started, so a failed start neither
    // stops the second open nor prevents the deletion.
    for (const bool start_succeeds : {true, false}) {
        FakeWindows win;
        win.device_opens_at = 2;
        win.create_succeeds = false;
        win.start_succeeds = start_succeeds;
        {
            DriverChannel channel(win.table());
            EXPECT_TRUE(channel.is_open());
            EXPECT_TRUE(channel.service_started());
            EXPECT_EQ(win.calls,
                      joined({kFirstOpen,
                              kLookUps,
                              {"OpenSCManagerA null null F003F", "GetModuleFileNameA", kCreate,
                               "OpenServiceA manager1 lptwdmio F01FF",
                               "StartServiceA opened service 0 {null}",
                               "CloseServiceHandle opened service", "CloseServiceHandle manager1"},
                              kSecondOpen}))
                << "start succeeds: " << start_succeeds;
            win.calls.clear();
        }
        EXPECT_EQ(win.calls, joined({{"CloseHandle device"}, kDeleteAtExit}));
        EXPECT_EQ(win.live_names(), "");
    }
}

// The steps stop silently where they fail, the device is tried once more, and nothing this object
// did not start is deleted; the library is unloaded whenever it was loaded.
TEST(DriverChannel, AFailedServiceStepGoesStraightToTheSecondOpen) {
    // service_steps is what comes between the two opens, at_exit what the destructor does. set is
    // a plain function pointer, so the lambdas below cannot capture anything.
    struct Case {
        const char* what;
        void (*set)(FakeWindows&);
        Calls service_steps;
        Calls at_exit;
    };
    // The further a case gets, the more it has to undo. A missing library leaves nothing to
    // unload, a missing entry or a refused manager leaves the library, and a service that can be
    // neither created nor opened also needs manager1 closed before the second open. No at_exit
    // holds a DeleteService, since no case gets as far as starting one.
    const std::vector<Case> cases = {
        {"library missing",
         [](FakeWindows& w) { w.library_loads = false; },
         {"LoadLibraryA ADVAPI32.DLL"},
         {"CloseHandle device"}},
        {"an entry missing",
         [](FakeWindows& w) { w.missing_entry = "StartServiceA"; },
         kLookUps,
         {"CloseHandle device", "FreeLibrary advapi"}},
        {"manager refused",
         [](FakeWindows& w) { w.manager_opens = false; },
         joined({kLookUps, {"OpenSCManagerA null null F003F"}}),
         {"CloseHandle device", "FreeLibrary advapi"}},
        {"no service at all",
         [](FakeWindows& w) {
             // Creating and opening both have to fail: if either worked, the channel would have a
             // service handle and go on to StartServiceA.
             w.create_succeeds = false;
             w.service_opens = false;
         },
         joined({kLookUps,
                 {"OpenSCManagerA null null F003F", "GetModuleFileNameA", kCreate,
                  "OpenServiceA manager1 lptwdmio F01FF", "CloseServiceHandle manager1"}}),
         {"CloseHandle device", "FreeLibrary advapi"}},
    };
    for (const Case& c : cases) {
        FakeWindows win;
        win.device_opens_at = 2;
        c.set(win);
        {
            DriverChannel channel(win.table());
            EXPECT_TRUE(channel.is_open()) << c.what;
            EXPECT_FALSE(channel.service_started()) << c.what;
            EXPECT_EQ(win.calls, joined({kFirstOpen, c.service_steps, kSecondOpen})) << c.what;
            win.calls.clear();
        }
        EXPECT_EQ(win.calls, c.at_exit) << c.what;
        EXPECT_EQ(win.live_names(), "") << c.what;
    }
}

TEST(DriverChannel, ADeviceThatNeverOpensLeavesTheChannelClosedWithTheLastErrorOfTheLastOpen) {
    FakeWindows win;
    win.device_opens_at = 0;
    win.open_error = 2;
    {
        TLptPortConnection port(std::make_unique<DriverChannel>(win.table()));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.channel().open_error(), 2);
        EXPECT_EQ(port.channel().open_hint(), "");
        EXPECT_EQ(port.Present, (std::array<bool, 3>{false, false, false}));
        // The error is read straight after the failed open, with no call between them that could
        // overwrite it.
        EXPECT_EQ(win.calls.back(), "GetLastError");
        EXPECT_EQ(win.calls.end()[-2], kOpen1);
        win.calls.clear();

        // The port object's read gives 0 when closed, a value a register could hold too, so the
        // number alone does not show the failure. The channel's own read below reports it by its
        // result and leaves the byte alone.
        EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_STATUS), 0);
        EXPECT_FALSE(port.WriteRegister(LPT_SEL_2, LPT_DATA, 0x55));
        std::uint8_t value = 0x11;
        EXPECT_FALSE(port.channel().read(LPT_SEL_2 | LPT_STATUS, value));
        EXPECT_FALSE(port.channel().write_in_emergency(LPT_SEL_2 | LPT_DATA, 0));
        EXPECT_EQ(value, 0x11);
        // A closed channel refuses reads and writes, the emergency write included, before any
        // system call is made.
        EXPECT_EQ(win.calls, Calls{});
    }
    // The service was started, so it is deleted although the device never opened.
    EXPECT_EQ(win.calls, kDeleteAtExit);
}

// Outside the NT family the service steps are never tried, and without the device there is no
// other road to the port.
TEST(DriverChannel, OutsideTheNtFamilyNoServiceIsTried) {
    FakeWindows win;
    win.platform_id = 1;
    win.device_opens_at = 0;
    {
        DriverChannel channel(win.table());
        EXPECT_FALSE(channel.is_nt());
        EXPECT_FALSE(channel.is_open());
        EXPECT_EQ(channel.open_error(), 2);
        EXPECT_EQ(win.calls, joined({kFirstOpen, {"GetLastError"}}));
        win.calls.clear();
    }
    // No library was loaded and no handle was obtained, so the destructor has nothing to release.
    EXPECT_EQ(win.calls, Calls{});
}

// Each access is one call on one pair buffer, the last error cleared before and read after; the
// call's own result is not looked at.
TEST(DriverChannel, ATransferIsJudgedByTheLastErrorAlone) {
    struct Case {
        bool returns;
        std::uint32_t error;
        bool ok;
    };
    // The cases where result and error disagree decide the matter: false with error 0 counts as
    // success, true with error 31 as failure.
    for (const Case c : {Case{true, 0, true}, Case{false, 0, true}, Case{true, 31, false},
                         Case{false, 31, false}}) {
        FakeWindows win;
        DriverChannel channel(win.table());
        win.transfer_returns = c.returns;
        win.transfer_error = c.error;
        win.calls.clear();

        std::uint8_t value = 0x11;
        EXPECT_EQ(channel.read(LPT_SEL_2 | LPT_STATUS, value), c.ok);
        EXPECT_EQ(value, c.ok ? 0x5A : 0x11) << "a failed read leaves the byte alone";
        EXPECT_EQ(channel.write(LPT_SEL_1 | LPT_CONTROL, 0x0C), c.ok);
        EXPECT_EQ(channel.write_in_emergency(LPT_SEL_3 | LPT_DATA, 0x70), c.ok);
        // Three calls for each access, with the emergency write taking the same way as the
        // ordinary one. The extra parentheses keep the macro from splitting its arguments at the
        // commas inside the braces.
        EXPECT_EQ(
            win.calls,
            (Calls{
                "SetLastError 0", "DeviceIoControl device 220050 2 2 same buffer", "GetLastError",
                "SetLastError 0", "DeviceIoControl device 220060 2 2 same buffer", "GetLastError",
                "SetLastError 0", "DeviceIoControl device 220060 2 2 same buffer", "GetLastError"}))
            << "returns " << c.returns << ", error " << c.error;
        using Pair = std::array<std::uint8_t, 2>;
        // LPT_SEL_2 | LPT_STATUS arrives as 0x21, followed by the caller's old byte 0x11, since a
        // read sends its buffer filled too. The two writes arrive as 0x12 with 0x0C and 0x30 with
        // 0x70.
        EXPECT_EQ(win.buffers,
                  (std::vector<Pair>{Pair{0x21, 0x11}, Pair{0x12, 0x0C}, Pair{0x30, 0x70}}));
    }
}

// The port object on the driver: detection at construction goes through the driver, one pair per
// call, and a driver whose data latch reads back makes all three ports present.
TEST(DriverChannel, ThePortObjectDetectsThePortsThroughTheDriver) {
    FakeWindows win;
    // One byte for each address, 0 until something is written, so every register reads back its
    // last write. It must outlive port, because the lambda below holds it by reference.
    std::map<std::uint8_t, std::uint8_t> latch;
    DriverCalls calls = win.table();
    calls.device_io_control = [&](OsHandle, std::uint32_t code, void*, std::uint32_t size,
                                  void* out, std::uint32_t) {
        EXPECT_EQ(size, 2u);
        auto* pair = static_cast<std::uint8_t*>(out);
        if (code == 0x220060) {
            latch[pair[0]] = pair[1];
        } else {
            pair[1] = latch[pair[0]];
        }
        return true;
    };
    TLptPortConnection port(std::make_unique<DriverChannel>(std::move(calls)));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Present, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(latch[LPT_SEL_2 | LPT_DATA], 0x00) << "the saved byte is written back";
    EXPECT_TRUE(port.WriteRegister(LPT_SEL_2, LPT_DATA, 0x81));
    // The write stored 0x81 under address byte 0x20, and the read finds it there, so both
    // directions form the same address.
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_DATA), 0x81);
}

// The system's own calls. On Windows without the driver installed, and anywhere else, the device
// does not open: the channel must end closed with a non-zero code instead of failing outright.
TEST(DriverChannel, TheSystemsOwnCallsWithoutTheDriverEndClosedWithACode) {
    TLptPortConnection port(std::make_unique<DriverChannel>(system_driver_calls()));
    EXPECT_EQ(port.channel().name(), "driver");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.channel().open_error(), 0);
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_STATUS), 0);
}

}  // namespace
}  // namespace mirtak
