#pragma once

#include <cstdint>
#include <optional>

#include "core/machine.h"

namespace mirtak {

// One read of the status register of the port chosen in ComboBox1; nothing when the read failed.
std::optional<std::uint8_t> read_status(Machine& m);

// A status read that failed, as the limit tests and homing meet it: the motion ends as after STOP
// (stop_flag), since a port that does not answer will refuse every later step too, and the
// operator is told "Ошибка чтения порта", once per handler.
void report_read_failure(Machine& m);

// A step byte that could not be written: the motion ends as after STOP (stop_flag) and the
// operator is told "Ошибка записи в порт", once per handler.
void report_write_failure(Machine& m);

// The release bytes that could not be written when the program closes: the operator is told that
// the motors and the spindle may still be on.
void report_release_failure(Machine& m);

}  // namespace mirtak
