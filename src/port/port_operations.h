#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "port/channel_ports.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

// Selector of the port chosen by its text: exactly "$3BC" gives LPT_SEL_1, exactly "$378"
// LPT_SEL_2, exactly the name of another port that `port`'s channel reaches ("$E010 (parport1)")
// that port's selector, any other text (also "$278", the empty text, "$3bc") LPT_SEL_3.
std::uint8_t port_base(const TLptPortConnection& port, std::string_view port_text);

// The detection of every port: the three standard selectors, in the order $3BC, $378, $278, then
// each other port that the channel reaches, in its order; the ports that answer PortPresent, with
// their names for the port list. Each port probed is left released.
std::vector<ChannelPort> ports_that_answer(TLptPortConnection& port);

// What each switch input of a status byte says: true when free, false when tripped.
bool status_x_free(std::uint8_t status);    // ACK set
bool status_y_free(std::uint8_t status);    // BUSY clear (pin 11 reads inverted)
bool status_z_free(std::uint8_t status);    // PAPER_END set
bool status_max_free(std::uint8_t status);  // SELECT set

// The main window's port operations: each reads its register once, on the port chosen by
// `port_text` (the text of ComboBox1 at the moment of the call).
bool data_bit(TLptPortConnection& port, std::string_view port_text, int bit);
bool limit_x_free(TLptPortConnection& port, std::string_view port_text);
bool limit_y_free(TLptPortConnection& port, std::string_view port_text);
bool limit_z_free(TLptPortConnection& port, std::string_view port_text);
bool limit_max_free(TLptPortConnection& port, std::string_view port_text);

}  // namespace mirtak
