/*
 * Climbs from a control through its enclosing page controls, stopping at the first inactive page.
 */
#include "core/form_pages.h"

namespace mirtak {

bool on_active_page(const Control& c) {
    for (Place at = c.place(); at.pages != nullptr; at = at.pages->place()) {
        if (at.pages->active_page() != at.page) {
            return false;
        }
    }
    return true;
}

}  // namespace mirtak
