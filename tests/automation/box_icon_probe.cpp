// Loaded into a running setup by automation::message_box_flags: tells which
// standard icon a message box of that process shows. The comparison must run
// inside the box's own process, where the shared system icons it loaded are
// the same handles LoadIconW returns here.
#include <windows.h>

namespace {

BOOL CALLBACK find_icon(HWND hwnd, LPARAM lp) {
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The icon flag of the message box `box` (MB_ICONHAND 16, MB_ICONQUESTION 32,
// MB_ICONEXCLAMATION 48, MB_ICONASTERISK 64), 0 when it shows no icon, 1 for
// an icon that is none of these (IDI_HAND 32513 ... IDI_ASTERISK 32516).
// Runs as a remote thread.
extern "C" __declspec(dllexport) DWORD WINAPI box_icon(LPVOID box) {
  HWND icon_control = nullptr;
  EnumChildWindows(static_cast<HWND>(box), find_icon, reinterpret_cast<LPARAM>(&icon_control));
  if (!icon_control || !IsWindowVisible(icon_control)) return 0;
  const HICON shown = reinterpret_cast<HICON>(SendMessageW(icon_control, STM_GETICON, 0, 0));
  if (!shown) return 0;
  const struct {
    WORD id;
    DWORD flag;
  } icons[] = {{32513, MB_ICONHAND}, {32514, MB_ICONQUESTION}, {32515, MB_ICONEXCLAMATION}, {32516, MB_ICONASTERISK}};
  for (const auto& icon : icons)
    if (LoadIconW(nullptr, MAKEINTRESOURCEW(icon.id)) == shown) return icon.flag;
  return 1;
}
