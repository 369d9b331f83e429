/*
 * Passes the text to the machine's host, with kApplicationTitle as caption.
 */
#include "core/message.h"

namespace mirtak {

void show_message(Machine& m, std::string_view text) {
    m.host.message_box(text, kApplicationTitle);
}

}  // namespace mirtak
