#pragma once

#include "core/machine.h"

namespace mirtak {

// "состояние порта LPT": the data register of the chosen port in Label23 and bit by bit in
// Gauge2..Gauge9.
void Timer1Timer(Machine& m);

// The poll interval from SpinEdit1, in ms.
void SpinEdit1Change(Machine& m);

// "передать в lpt": the byte of CheckBox1..CheckBox8 (bit 0..7), shown in Label35 and written to
// the data register unchanged.
void Button4Click(Machine& m);

}  // namespace mirtak
