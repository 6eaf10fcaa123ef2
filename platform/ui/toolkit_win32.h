#pragma once
// Win32 handles behind the toolkit, for platform code and in-process tests
// only; the wizard itself addresses controls by ID through toolkit.h.
#include <windows.h>

namespace platform::ui {

// The wizard window while it exists, else nullptr.
HWND window_handle();
// The child window of control `id`, nullptr when unknown or windowless.
HWND control_handle(int id);

}  // namespace platform::ui
