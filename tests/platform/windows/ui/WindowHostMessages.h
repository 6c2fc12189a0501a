#pragma once
// The private messages that the window tests post to the test host's form.

#include <windows.h>

// Shows a message box and traces "message box closed" once the user has closed it.
constexpr UINT kShowMessageBoxMessage = WM_APP + 0x200;
