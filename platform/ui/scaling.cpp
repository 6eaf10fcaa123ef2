/*
 * Converts the layout's lengths and rects, given at 96 dots per inch, to pixels at another dots
 * per inch, and finds a window's dots per inch by falling back from GetDpiForWindow to the
 * screen's LOGPIXELSX and then to 96.
 */
#include "platform/ui/scaling.h"

namespace platform::ui {

int scale_length(int value, int dpi) {
  if (dpi <= 0) dpi = kDesignDpi;
  return MulDiv(value, dpi, kDesignDpi);
}

RECT scale_rect(int x, int y, int width, int height, int dpi) {
  RECT r;
  r.left = scale_length(x, dpi);
  r.top = scale_length(y, dpi);
  // The right edge scales x + width rather than adding a scaled width, so neighbours still touch:
  // at 144, x 1 and width 1 give left 2 (1.5 rounded) and right 3.
  r.right = scale_length(x + width, dpi);
  r.bottom = scale_length(y + height, dpi);
  return r;
}

int dpi_of_window(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up on each call: the window asks at its start and on nothing else.
  const auto get_dpi_for_window = hwnd ? reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
                                             GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")))
                                       : nullptr;
  if (get_dpi_for_window) {
    const UINT dpi = get_dpi_for_window(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace platform::ui
