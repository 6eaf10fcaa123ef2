#pragma once
// The layout's lengths at the window's dots per inch. The wizard's layout is
// drawn at 96 dots per inch; at any other scaling every rect, font height and
// drawn inset is scaled by one rule, so the window is sharp (the program
// declares itself DPI-aware) and nothing is cut.
#include <windows.h>

namespace platform::ui {

// The dots per inch the layout's numbers are given at.
constexpr int kDesignDpi = 96;

// A length of the layout at `dpi`: value × dpi / 96, rounded to the nearest
// whole pixel, a half away from zero (MulDiv). Negative values (LOGFONT
// character heights) scale alike. dpi <= 0 is taken as 96.
int scale_length(int value, int dpi);

// The layout's rect (x, y, width, height at 96) at `dpi`: each edge is scaled
// on its own, so controls that touch at 96 still touch; width and height are
// within one pixel of their own scaled value.
RECT scale_rect(int x, int y, int width, int height, int dpi);

// The dots per inch window hwnd is shown at: GetDpiForWindow where the system
// has it (Windows 10 1607 on, looked up at run time), else the screen's
// LOGPIXELSX (the system's setting). 96 when neither can be read.
int dpi_of_window(HWND hwnd);

}  // namespace platform::ui
