#pragma once

#include "core/forms.h"

namespace mirtak {

// Whether the operator can see the control as the tabs stand: a control outside the tabs always,
// one on a tab of PageControl1 only while that tab is the active one, and one on a page of
// PageControl2 only while that page and the tab "По программе" around it are both active.
bool on_active_page(const MainForm& f, const Control& c);

}  // namespace mirtak
