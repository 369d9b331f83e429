/*
 * Reads the port's status register and turns failed port accesses into machine state and a
 * message. The read and write reports raise stop_flag and go through tell_once, each with its own
 * told flag, while the release report shows its message on every call.
 */
#include "core/port_failures.h"

#include <string_view>

#include "core/message.h"
#include "port/lpt_constants.h"
#include "port/port_operations.h"

namespace mirtak {

namespace {

constexpr std::string_view kReadFailure = "Ошибка чтения порта";
constexpr std::string_view kWriteFailure = "Ошибка записи в порт";
constexpr std::string_view kReleaseFailure =
    "Ошибка записи в порт: двигатели и шпиндель могут остаться включены";

void tell_once(Machine& m, bool& told, std::string_view text) {
    m.state.port_failed = true;
    if (told) {
        return;
    }
    // Set before the message is shown, so that a second report of the same kind arriving meanwhile
    // stays silent.
    told = true;
    show_message(m, text);
}

}  // namespace

std::optional<std::uint8_t> read_status(Machine& m) {
    LptPair pair{static_cast<std::uint8_t>(port_base(*m.port_connection, m.form.ComboBox1.text()) |
                                           LPT_STATUS),
                 0};
    if (!m.port_connection->ReadPairs(&pair, 1)) {
        return std::nullopt;
    }
    return pair.data;
}

void report_read_failure(Machine& m) {
    m.state.stop_flag = true;
    tell_once(m, m.state.read_failure_told, kReadFailure);
}

void report_write_failure(Machine& m) {
    m.state.stop_flag = true;
    tell_once(m, m.state.write_failure_told, kWriteFailure);
}

void report_release_failure(Machine& m) {
    m.state.port_failed = true;
    show_message(m, kReleaseFailure);
}

}  // namespace mirtak
