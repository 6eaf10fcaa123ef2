// A stand-in for comctl32 5.82 as Windows loads it without the Common
// Controls 6 choice: InitCommonControlsEx by name, the subclass functions by
// ordinal only (ordinal_only_comctl.def gives these functions comctl32's
// names and numbers). Each returns a mark of its own, so a test can tell
// which function a looked-up pointer reaches.
#include <windows.h>

extern "C" {

BOOL WINAPI stand_in_init_common_controls_ex(const void*) { return 1; }
BOOL WINAPI stand_in_set_window_subclass(HWND, void*, UINT_PTR, DWORD_PTR) { return 410; }
BOOL WINAPI stand_in_remove_window_subclass(HWND, void*, UINT_PTR) { return 412; }
LRESULT WINAPI stand_in_def_subclass_proc(HWND, UINT, WPARAM, LPARAM) { return 413; }

}  // extern "C"
