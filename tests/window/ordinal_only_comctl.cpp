// A stand-in for comctl32 5.82 as Windows loads it without the Common
// Controls 6 choice: InitCommonControlsEx by name, the subclass functions by
// ordinal only (ordinal_only_comctl.def). Each returns a mark of its own, so a
// test can tell which function a looked-up pointer reaches.
#include <windows.h>
#include <commctrl.h>

extern "C" {

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return 1; }
BOOL WINAPI SetWindowSubclass(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) { return 410; }
BOOL WINAPI RemoveWindowSubclass(HWND, SUBCLASSPROC, UINT_PTR) { return 412; }
LRESULT WINAPI DefSubclassProc(HWND, UINT, WPARAM, LPARAM) { return 413; }

}  // extern "C"
