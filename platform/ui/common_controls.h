#pragma once
// The functions the toolkit calls from comctl32.dll. comctl32 is not on
// Windows' KnownDLLs list, so the program never imports it (a comctl32.dll
// planted beside the setup would be loaded first): it is loaded at run time
// from the system folder only (platform::load_system_dll).
#include <windows.h>
#include <commctrl.h>

namespace platform::ui {

struct CommonControls {
  BOOL(WINAPI* init_common_controls_ex)(const INITCOMMONCONTROLSEX*) = nullptr;
  BOOL(WINAPI* set_window_subclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  LRESULT(WINAPI* def_subclass_proc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
};

// comctl32's functions, loaded on the first call (any thread; later calls
// return the same table). All or none: every pointer is null when the DLL or
// any of the functions is missing.
const CommonControls& common_controls();

}  // namespace platform::ui
