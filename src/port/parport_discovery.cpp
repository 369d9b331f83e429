/*
 * Finds parallel ports and USB printer nodes by walking directories and reading small text files,
 * without opening a device. Both searches take a number from each entry name, skip entries without
 * one, and sort by that number before dropping it. For a parallel port, the base address text
 * decides whether the entry is kept, while the active-device text only fills in the holder.
 */
#include "port/parport_discovery.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace mirtak {

namespace {

// N of a name "<prefix>N": the kernel also keeps "default" beside parport0, parport1..., which is
// no port.
std::optional<unsigned> numbered(const std::string& name, std::string_view prefix) {
    // At least one character must follow the prefix, so a bare "parport" is refused here.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(first, last, n);
    // The digits must run to the end of the name: "parport12" gives 12, while "parport1x" stops at
    // the x and is refused.
    if (ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return n;
}

// The whole of a small /proc file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    // Reads to the end of the stream instead of asking for a size, since /proc files commonly
    // report zero.
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

std::optional<std::uint16_t> parse_base_addr(std::string_view text) {
    const auto digit = std::find_if(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    // Only white space may stand before the first digit, so "-888" gives no address instead of
    // 888.
    if (digit == text.end() || std::any_of(text.begin(), digit, [](char c) {
            return !std::isspace(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    unsigned long value = 0;
    const char* first = text.data() + (digit - text.begin());
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    // Where the number ends is not checked, since a second field may follow it. The range test
    // keeps the cast below from wrapping 65536 to 0.
    if (ec != std::errc{} || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::string parse_active_device(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c));
    });
    const auto last = std::find_if(
        first, text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    std::string name(first, last);
    return name == "none" ? std::string{} : name;
}

std::vector<ParportDevice> find_parports(const std::filesystem::path& proc_root,
                                         const std::filesystem::path& dev_root) {
    std::vector<std::pair<unsigned, ParportDevice>> found;
    std::error_code ec;
    const std::filesystem::path dir = proc_root / "sys" / "dev" / "parport";
    // With ec passed, a directory that cannot be opened yields no entries instead of throwing, and
    // the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::optional<unsigned> n = numbered(name, "parport");
        if (!n) {
            continue;
        }
        if (const std::optional<std::uint16_t> base =
                parse_base_addr(read_file(entry.path() / "base-addr"))) {
            found.emplace_back(
                *n,
                ParportDevice{*base, dev_root / name,
                              parse_active_device(read_file(entry.path() / "devices" / "active"))});
        }
    }
    // Directory order is unspecified, and comparing numbers puts parport2 before parport10, which
    // comparing names would not.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ParportDevice> ports;
    ports.reserve(found.size());
    for (auto& [n, port] : found) {
        ports.push_back(std::move(port));
    }
    return ports;
}

std::vector<std::filesystem::path> find_usb_printers(const std::filesystem::path& dev_root) {
    std::vector<std::pair<unsigned, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dev_root / "usb", ec)) {
        if (const std::optional<unsigned> n = numbered(entry.path().filename().string(), "lp")) {
            found.emplace_back(*n, entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> printers;
    for (auto& [n, path] : found) {
        printers.push_back(std::move(path));
    }
    return printers;
}

}  // namespace mirtak
