#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirtak {

// A port that a channel reaches: the selector that names it in an address byte (its high nibble),
// its base I/O address, and its name in the port list: "$3BC", "$378" or "$278" for the three
// standard bases, the base and the kernel's device for any other ("$E010 (parport1)"; "$E010"
// where the kernel has no device for it). A PC of today has no port on its board: a PCI or PCIe
// card's port sits wherever the system put it, at $E010, $D000 or $EC00.
struct ChannelPort {
    std::uint8_t selector = 0;
    std::uint16_t base = 0;
    std::string name;
};

// The standard bases keep LPT_SEL_1..LPT_SEL_3; any other base takes one of the selectors after
// them, in the order the system lists its ports. An address byte whose nibble names no port
// reaches $278, as it always did.
inline constexpr std::uint8_t kFirstCardSelector = 0x40;
inline constexpr std::size_t kMostCardPorts = 12;  // selectors 0x40 to 0xF0

// "$378", "$E010": a base as the port list and cfg.ini write it.
std::string base_text(std::uint16_t base);

// The base that base_text wrote, in either case ("$e010" too); nullopt for any other text.
std::optional<std::uint16_t> parse_base_text(std::string_view text);

// The base of a port's name in the port list ("$E010 (parport1)" gives $E010); nullopt when the
// text names no port that way.
std::optional<std::uint16_t> base_of_port_name(std::string_view name);

// LPT_SEL_1, LPT_SEL_2 or LPT_SEL_3 for $3BC, $378 or $278; nullopt for any other base.
std::optional<std::uint8_t> standard_selector(std::uint16_t base);

// The three standard ports, in the order $3BC, $378, $278.
std::vector<ChannelPort> standard_ports();

// The ports a channel has taken, each under its selector: a standard base under its own, any other
// under the next card selector, in the order taken.
class PortTable {
  public:
    // The selector `base` would take; nullopt when the table holds that base already or every card
    // selector is taken.
    std::optional<std::uint8_t> selector_for(std::uint16_t base) const;

    // Takes the port at `base` under selector_for(base) (which must have one), named with the
    // kernel's `device` ("parport1", or empty) when it is not a standard base.
    ChannelPort take(std::uint16_t base, std::string_view device);

    const std::vector<ChannelPort>& ports() const { return ports_; }

  private:
    std::vector<ChannelPort> ports_;
    std::uint8_t next_card_ = kFirstCardSelector;
};

}  // namespace mirtak
