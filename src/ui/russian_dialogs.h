#pragma once

namespace mirtak {

// Qt's own texts (the file dialog's buttons and labels, the edit menus, the message boxes'
// buttons) in Russian, as the rest of the interface, from the translations Qt ships. Without them
// installed the texts stay English; false then.
bool use_russian_dialogs();

}  // namespace mirtak
