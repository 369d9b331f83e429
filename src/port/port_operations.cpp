/*
 * Turns the text of a chosen port into a selector and reads switches and data bits through it. The
 * limit functions look the text up again on each call, read the status register and pass the byte
 * to a test of one bit, so no state is kept here. Detection ignores the text and probes selectors
 * directly.
 */
#include "port/port_operations.h"

namespace mirtak {

std::uint8_t port_base(const TLptPortConnection& port, std::string_view port_text) {
    if (port_text == "$3BC") {
        return LPT_SEL_1;
    }
    if (port_text == "$378") {
        return LPT_SEL_2;
    }
    for (const ChannelPort& p : port.ports()) {
        // Names are compared only for card selectors; a standard port's text is settled by the
        // fixed comparisons or the fallback.
        if (p.selector >= kFirstCardSelector && p.name == port_text) {
            return p.selector;
        }
    }
    return LPT_SEL_3;
}

std::vector<ChannelPort> ports_that_answer(TLptPortConnection& port) {
    std::vector<ChannelPort> probed = standard_ports();
    for (const ChannelPort& p : port.ports()) {
        // The standard ports are already in the list, and a channel may report them too; adding
        // them again would probe them twice.
        if (p.selector >= kFirstCardSelector) {
            probed.push_back(p);
        }
    }
    std::vector<ChannelPort> answering;
    for (const ChannelPort& p : probed) {
        if (port.PortPresent(p.selector)) {
            answering.push_back(p);
        }
    }
    return answering;
}

bool status_x_free(std::uint8_t status) {
    return (status & STATUS_ACK) == STATUS_ACK;
}
bool status_y_free(std::uint8_t status) {
    return (status & STATUS_BUSY) == 0;
}
bool status_z_free(std::uint8_t status) {
    return (status & STATUS_PAPER_END) == STATUS_PAPER_END;
}
bool status_max_free(std::uint8_t status) {
    return (status & STATUS_SELECT) == STATUS_SELECT;
}

namespace {

std::uint8_t read_status(TLptPortConnection& port, std::string_view port_text) {
    return port.ReadRegister(port_base(port, port_text), LPT_STATUS);
}

}  // namespace

bool data_bit(TLptPortConnection& port, std::string_view port_text, int bit) {
    // Checked before the port is touched, as shifting by a negative count is undefined.
    if (bit < 0 || bit > 7) {
        return false;
    }
    // With 0xA0 in the register, bit 5 gives 0xA0 >> 5 = 5, whose lowest bit is 1: true.
    return ((port.ReadRegister(port_base(port, port_text), LPT_DATA) >> bit) & 1) != 0;
}

bool limit_x_free(TLptPortConnection& port, std::string_view port_text) {
    return status_x_free(read_status(port, port_text));
}

bool limit_y_free(TLptPortConnection& port, std::string_view port_text) {
    return status_y_free(read_status(port, port_text));
}

bool limit_z_free(TLptPortConnection& port, std::string_view port_text) {
    return status_z_free(read_status(port, port_text));
}

bool limit_max_free(TLptPortConnection& port, std::string_view port_text) {
    return status_max_free(read_status(port, port_text));
}

}  // namespace mirtak
