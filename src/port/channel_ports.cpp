/*
 * Writes port bases as "$" text, reads that text back, and hands out the selectors that name ports
 * in address bytes. PortTable::take builds a port's name from base_text and may add the device in
 * brackets; base_of_port_name cuts that part off and leaves the rest to parse_base_text. The table
 * remembers the bases taken and the next card selector, so the order of the take calls decides
 * which selector a card gets.
 */
#include "port/channel_ports.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "port/lpt_constants.h"

namespace mirtak {

namespace {

constexpr std::array<std::pair<std::uint16_t, std::uint8_t>, 3> kStandard{{
    {LPT_BASE_1, LPT_SEL_1},
    {LPT_BASE_2, LPT_SEL_2},
    {LPT_BASE_3, LPT_SEL_3},
}};

}  // namespace

std::string base_text(std::uint16_t base) {
    std::array<char, 8> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), base, 16);
    std::string text = "$" + std::string(digits.data(), end);
    // to_chars writes hex digits in lower case; a to f lie 32 above A to F in ASCII, so $e010
    // becomes $E010.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    return text;
}

std::optional<std::uint16_t> parse_base_text(std::string_view text) {
    // A "$" and one to four digits: the value is at most $FFFF, so the cast below loses nothing.
    if (text.size() < 2 || text.size() > 5 || text.front() != '$') {
        return std::nullopt;
    }
    unsigned value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data() + 1, last, value, 16);
    // from_chars stops at the first character that is no hex digit, so "$37G" ends early and is
    // refused.
    if (ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> base_of_port_name(std::string_view name) {
    const std::size_t blank = name.find(' ');
    if (blank != std::string_view::npos &&
        (name.substr(blank).size() < 4 || name.substr(blank, 2) != " (" || name.back() != ')')) {
        return std::nullopt;
    }
    return parse_base_text(name.substr(0, blank));
}

std::optional<std::uint8_t> standard_selector(std::uint16_t base) {
    for (const auto& [standard, selector] : kStandard) {
        if (standard == base) {
            return selector;
        }
    }
    return std::nullopt;
}

std::vector<ChannelPort> standard_ports() {
    std::vector<ChannelPort> ports;
    for (const auto& [base, selector] : kStandard) {
        ports.push_back(ChannelPort{selector, base, base_text(base)});
    }
    return ports;
}

std::optional<std::uint8_t> PortTable::selector_for(std::uint16_t base) const {
    if (std::any_of(ports_.begin(), ports_.end(),
                    [base](const ChannelPort& p) { return p.base == base; })) {
        return std::nullopt;
    }
    if (const std::optional<std::uint8_t> standard = standard_selector(base)) {
        return standard;
    }
    // After the twelfth card 0xF0 + 0x10 wraps to 0x00, which is below 0x40.
    if (next_card_ < kFirstCardSelector) {  // wrapped past 0xF0
        return std::nullopt;
    }
    return next_card_;
}

ChannelPort PortTable::take(std::uint16_t base, std::string_view device) {
    const std::optional<std::uint8_t> selector = selector_for(base);
    ChannelPort port{selector.value_or(0), base, base_text(base)};
    // Standard bases use up no card selector and carry no device in their name.
    if (!standard_selector(base)) {
        next_card_ = static_cast<std::uint8_t>(next_card_ + 0x10);
        if (!device.empty()) {
            port.name += " (" + std::string(device) + ")";
        }
    }
    ports_.push_back(port);
    return port;
}

}  // namespace mirtak
