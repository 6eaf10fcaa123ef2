// window_probe geometry | close
// Finds the visible wizard window (any process) within 10 s, then
//   geometry: prints "left top width height screen_width screen_height style exstyle"
//   close:    asks it to close (WM_CLOSE) and prints "closed".
// Prints "none" when no window turned up. Used from shell tests where the
// setup runs in its own desktop and exit codes do not pass through.
#include <cstdio>
#include <cstring>

#include "automation.h"
#include "wizard/layout.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::wstring title = automation::widen(wizard::kWindowTitle);
  HWND hwnd = nullptr;
  for (int i = 0; i < 500 && !(hwnd && IsWindowVisible(hwnd)); ++i) {
    hwnd = FindWindowW(nullptr, title.c_str());
    if (!(hwnd && IsWindowVisible(hwnd))) Sleep(20);
  }
  if (!hwnd || !IsWindowVisible(hwnd)) {
    std::printf("none\n");
    return 1;
  }
  if (std::strcmp(argv[1], "close") == 0) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    std::printf("closed\n");
    return 0;
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  std::printf("%ld %ld %ld %ld %d %d %08lx %08lx\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
              static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  return 0;
}
