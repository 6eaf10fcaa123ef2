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
  BOOL(WINAPI* remove_window_subclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
  LRESULT(WINAPI* def_subclass_proc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
};

// The ordinals comctl32 exports the subclass functions by. Version 5.82 (the
// system folder's copy, loaded without the manifest's side-by-side choice)
// exports them by ordinal only; version 6 by name and ordinal.
constexpr WORD kSetWindowSubclassOrdinal = 410;
constexpr WORD kRemoveWindowSubclassOrdinal = 412;
constexpr WORD kDefSubclassProcOrdinal = 413;

// The table from a loaded comctl32 module: each function by its name, the
// subclass functions by their ordinal where the name is not exported. All or
// none: every pointer is null when module is null or any function is missing.
CommonControls resolve_common_controls(HMODULE module);

// comctl32's functions, loaded on the first call (any thread; later calls
// return the same table), as resolve_common_controls gives them.
const CommonControls& common_controls();

}  // namespace platform::ui
