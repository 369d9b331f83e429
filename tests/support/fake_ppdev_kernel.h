#pragma once

// The kernel's parport and ppdev drivers as a test sees them: a /proc and /dev of our own in a
// temporary folder, and a system-call table that logs every call and keeps each open device's
// registers and who holds which port.

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/ppdev_claim.h"
#include "support/temp_folder.h"

namespace mirtak::test {

namespace fs = std::filesystem;

// A /proc and /dev of our own in a temporary folder.
class FakeSystemTree {
  public:
    FakeSystemTree() {
        fs::create_directories(proc() / "sys" / "dev" / "parport" / "default");
        fs::create_directories(dev());
    }

    fs::path proc() const { return root_.path() / "proc"; }
    fs::path dev() const { return root_.path() / "dev"; }

    // `active`: the content of devices/active, the driver that holds the port ("none": free).
    void add_port(const std::string& name, const std::string& base_addr,
                  const std::string& active = "none\n") {
        const fs::path dir = fs::path("proc") / "sys" / "dev" / "parport" / name;
        fs::create_directories(root_.path() / dir / "devices");
        root_.write(dir / "base-addr", base_addr);
        root_.write(dir / "devices" / "active", active);
    }

    // A USB printer adapter's device node, /dev/usb/<name>.
    void add_usb_printer(const std::string& name) {
        fs::create_directories(dev() / "usb");
        root_.write(fs::path("dev") / "usb" / name, "");
    }

  private:
    TempFolder root_;
};

// The kernel as the channel sees it: every call is logged; each open device has a data latch, a
// status and a control register.
struct FakeKernel {
    struct Device {
        unsigned char data = 0;
        unsigned char status = 0x78;
        unsigned char control = 0x0C;
    };
    std::vector<std::string> calls;
    std::map<std::string, int> open_errors;   // path -> errno of a failing open
    std::map<std::string, int> claim_errors;  // path -> errno of a failing PPCLAIM
    // Devices that another program has registered on: an exclusive claim of them fails.
    std::set<std::string> registered_elsewhere;
    std::set<int> exclusive_asked;                 // descriptors that asked PPEXCL
    std::map<std::string, int> exclusive_holders;  // path -> descriptor holding it alone
    std::map<int, std::string> paths;
    std::map<int, Device> devices;
    std::map<std::string, std::vector<unsigned char>> data_written;  // path -> every PPWDATA byte
    int ioctl_error = 0;
    int next_fd = 10;

    static std::string request_name(unsigned long request) {
        static const std::map<unsigned long, std::string> names = {
            {PPCLAIM, "PPCLAIM"},       {PPRELEASE, "PPRELEASE"}, {PPRDATA, "PPRDATA"},
            {PPWDATA, "PPWDATA"},       {PPRSTATUS, "PPRSTATUS"}, {PPRCONTROL, "PPRCONTROL"},
            {PPWCONTROL, "PPWCONTROL"}, {PPEXCL, "PPEXCL"},
        };
        const auto it = names.find(request);
        return it != names.end() ? it->second : "other";
    }

    PpdevCalls calls_table() {
        return PpdevCalls{
            [this](const char* path, int flags) {
                const std::string name = fs::path(path).filename().string();
                calls.push_back("open " + name + ((flags & O_RDWR) != 0 ? " rw" : " ro"));
                if (const auto it = open_errors.find(name); it != open_errors.end()) {
                    errno = it->second;
                    return -1;
                }
                const int fd = next_fd++;
                paths[fd] = name;
                devices[fd] = Device{};
                return fd;
            },
            [this](int fd) {
                calls.push_back("close " + paths[fd]);
                if (const auto it = exclusive_holders.find(paths[fd]);
                    it != exclusive_holders.end() && it->second == fd) {
                    exclusive_holders.erase(it);
                }
                return 0;
            },
            [this](int fd, unsigned long request, unsigned char* arg) {
                const std::string name = paths[fd];
                calls.push_back(request_name(request) + " " + name);
                if (request == PPEXCL) {
                    exclusive_asked.insert(fd);
                    return 0;
                }
                if (request == PPCLAIM) {
                    if (const auto it = claim_errors.find(name); it != claim_errors.end()) {
                        errno = it->second;
                        return -1;
                    }
                    // The kernel registers the device at its first claim: nothing registers on a
                    // port that one device holds alone, and an exclusive one only on a port that
                    // nothing else has registered on.
                    const bool alone = exclusive_asked.count(fd) != 0;
                    if (exclusive_holders.count(name) != 0 ||
                        (alone && registered_elsewhere.count(name) != 0)) {
                        errno = ENXIO;
                        return -1;
                    }
                    if (alone) {
                        exclusive_holders[name] = fd;
                    }
                    return 0;
                }
                if (ioctl_error != 0) {
                    errno = ioctl_error;
                    return -1;
                }
                Device& d = devices[fd];
                switch (request) {
                    case PPRDATA:
                        *arg = d.data;
                        break;
                    case PPWDATA:
                        d.data = *arg;
                        data_written[name].push_back(*arg);
                        break;
                    case PPRSTATUS:
                        *arg = d.status;
                        break;
                    case PPRCONTROL:
                        *arg = d.control;
                        break;
                    case PPWCONTROL:
                        d.control = *arg;
                        break;
                    default:
                        break;
                }
                return 0;
            },
        };
    }
};

}  // namespace mirtak::test
