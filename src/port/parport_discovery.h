#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirtak {

// A parallel port the kernel knows: its base I/O address, its ppdev device node, and the driver
// that has claimed it now ("ppdev0" for another program on ppdev, "lp0" for the printer driver;
// empty when the port is free).
struct ParportDevice {
    std::uint16_t base = 0;
    std::filesystem::path device;
    std::string holder;
};

// The ports listed under <proc_root>/sys/dev/parport/parportN (base address from base-addr, holder
// from devices/active), ordered by N, each paired with <dev_root>/parportN. Entries without a
// readable base are left out.
std::vector<ParportDevice> find_parports(const std::filesystem::path& proc_root,
                                         const std::filesystem::path& dev_root);

// The USB printer devices, <dev_root>/usb/lpN, in the order of N. A USB "parallel" adapter is one:
// it has no ppdev device and cannot set a pin.
std::vector<std::filesystem::path> find_usb_printers(const std::filesystem::path& dev_root);

// The first number of a base-addr file ("888\t0" gives 888), nullopt when there is none.
std::optional<std::uint16_t> parse_base_addr(std::string_view text);

// The driver named by a devices/active file ("ppdev0\n" gives "ppdev0"), empty for "none".
std::string parse_active_device(std::string_view text);

}  // namespace mirtak
