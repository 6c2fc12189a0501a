#pragma once
// The modal message box.

#include <string>

namespace Ui {

// One text, a single OK button, no icon, centred on the screen; returns when the user
// has closed it. The platform's default caption applies.
void ShowMessageBox(const std::string& text);

}  // namespace Ui
