#pragma once

#include <string>

#include "core/forms.h"
#include "port/channel_ports.h"

namespace mirtak {

// The outcome of the operator's input on a control of the main window.
enum class InputResult { Done, Refused, Bad };

// $3BC, $378, $278 and the cards' ports.
inline constexpr int kMostPorts = 3 + static_cast<int>(kMostCardPorts);

// Whether `--set NAME=VALUE` names a settable control and gives a value of its kind; an error
// text, empty when fine. The port list that start-up fills holds `reachable_ports` items at most
// (as many as the channel reaches); how many it holds is checked when the value is given.
std::string check_set(MainForm& form, const std::string& name, const std::string& value,
                      int reachable_ports = kMostPorts);

// Whether `click NAME` names a control that can be clicked (a button, a check box, or an edit,
// which the click gives the focus).
std::string check_click(MainForm& form, const std::string& name);

// The input itself, as the operator's: a check box takes 0/1 and runs its click handler on a
// change, an edit takes the text, a slider or spin edit a position, a combo box an item index
// (its change handler runs), a page control a page index, the file dialog a path.
InputResult apply_set(MainForm& form, const std::string& name, const std::string& value,
                      std::string& error);

// A click (on an edit: the focus put in it); Refused when the control is hidden or disabled, or
// lies on a tab or page that is not the active one, as no operator can click it then.
InputResult apply_click(MainForm& form, const std::string& name);

}  // namespace mirtak
