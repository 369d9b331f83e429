#pragma once

#include "core/controls.h"

namespace mirtak {

// Whether the operator can see the control as the pages stand: a control on the window itself
// always, one on a page of a page control only while that page is the active one and the page
// control itself can be seen (a page of PageControl2 only while the tab "По программе" of
// PageControl1 around it is active too).
bool on_active_page(const Control& c);

}  // namespace mirtak
