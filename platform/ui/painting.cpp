// Drawing of the toolkit: the wizard window's background, the drawn controls
// (labels, frames, the page container), visual style 1's flat push button and
// the flat frame of standard controls. Interface thread only.
#include <windows.h>

#include <algorithm>

#include "platform/ui/scaling.h"
#include "platform/ui/toolkit_internal.h"
#include "platform/wide_text.h"

namespace platform::ui {
namespace {

// Asks the parent to paint its own background into dc, lined up under child.
void paint_parent_background(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  POINT origin = {0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT old;
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
  SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

UINT draw_text_format(const Control& c) {
  UINT format = DT_NOPREFIX;
  if (c.spec.flags & kAlignRight) format |= DT_RIGHT;
  else if (c.spec.flags & kAlignCentre) format |= DT_CENTER;
  else format |= DT_LEFT;
  if (c.spec.flags & kWordWrap) format |= DT_WORDBREAK | DT_EDITCONTROL;
  else format |= DT_SINGLELINE | DT_VCENTER;
  return format;
}

// Draws a label's text. Word-wrapped text is set line by line at the font's
// character height (without its internal leading). The layout was made for
// the 12-pixel lines of the Chinese system font; the taller CJK fonts that
// Wine uses for the default GUI font would otherwise push the last lines out
// of a label or under the control that the layout places just below it (the
// frame captions of pages 2 and 3). With a font without internal leading this
// is exactly the font's own line height.
void draw_label_text(HDC dc, const std::wstring& text, RECT r, UINT format) {
  TEXTMETRICW tm;
  if (!(format & DT_WORDBREAK) || !GetTextMetricsW(dc, &tm) || tm.tmHeight <= 0) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    return;
  }
  int pitch = std::max<int>(tm.tmHeight - tm.tmInternalLeading, 1);
  int y = r.top;
  size_t start = 0;
  while (start <= text.size() && y < r.bottom) {
    size_t end = text.find(L"\r\n", start);
    std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    RECT line_rect = {r.left, y, r.right, r.bottom};
    int rows = 1;
    if (!line.empty()) {
      RECT line_calc = line_rect;
      DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &line_calc, format | DT_CALCRECT);
      rows = std::max<int>(1, (line_calc.bottom - line_calc.top + tm.tmHeight - 1) / tm.tmHeight);
    }
    // Centre the glyph cell of the taller line box on the compact row.
    line_rect.top -= (tm.tmHeight - pitch) / 2;
    if (!line.empty()) DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &line_rect, format);
    y += rows * pitch;
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
}

}  // namespace

COLORREF text_colour_of(const Control& c) {
  return c.spec.text_colour == kNoColour ? RGB(0, 0, 0) : c.spec.text_colour;
}

std::wstring wide_window_text(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int got = GetWindowTextW(hwnd, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string window_text(HWND hwnd) {
  // A character GBK cannot hold (typed or pasted into a folder box) becomes
  // '?', which no file or folder name may carry: the folder is then refused
  // where it is made, with the page's own message.
  return gbk_text(wide_window_text(hwnd));
}

// Paints a drawn control (TransLabel, Label, ShapeBox, PageControl) into dc.
void paint_drawn(Control& c, HDC dc) {
  RECT r;
  GetClientRect(c.hwnd, &r);
  switch (c.spec.kind) {
    case Kind::TransLabel:
      paint_parent_background(c.hwnd, dc);
      break;
    case Kind::Label:
    case Kind::PageControl: {
      COLORREF back = c.spec.back_colour == kNoColour ? RGB(255, 255, 255) : c.spec.back_colour;
      HBRUSH b = CreateSolidBrush(back);
      FillRect(dc, &r, b);
      DeleteObject(b);
      break;
    }
    case Kind::ShapeBox: {
      COLORREF back = c.spec.back_colour == kNoColour ? RGB(255, 255, 255) : c.spec.back_colour;
      COLORREF line = c.spec.frame_colour == kNoColour ? RGB(0, 0, 0) : c.spec.frame_colour;
      HBRUSH b = CreateSolidBrush(back);
      FillRect(dc, &r, b);
      DeleteObject(b);
      HBRUSH frame = CreateSolidBrush(line);
      FrameRect(dc, &r, frame);
      DeleteObject(frame);
      break;
    }
    default:
      break;
  }
  if (c.spec.kind == Kind::TransLabel || c.spec.kind == Kind::Label) {
    const std::wstring text = wide_window_text(c.hwnd);
    HGDIOBJ old_font = SelectObject(dc, c.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_colour_of(c));
    draw_label_text(dc, text, r, draw_text_format(c));
    SelectObject(dc, old_font);
  }
}

// Double-buffered WM_PAINT for drawn controls.
void paint_buffered(HWND hwnd, const std::function<void(HDC)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1));
  HGDIOBJ old = SelectObject(mem, bmp);
  paint(mem);
  BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

void paint_window_background(HDC dc) {
  RECT r;
  GetClientRect(g_wizard.window, &r);
  if (g_wizard.background) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, g_wizard.background);
    BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
}

// Flat push button of visual style 1 (owner-drawn BUTTON).
void draw_flat_button(const DRAWITEMSTRUCT* item) {
  Control* c = find_by_hwnd(item->hwndItem);
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool pressed = (item->itemState & ODS_SELECTED) != 0;
  bool disabled = (item->itemState & ODS_DISABLED) != 0;
  HBRUSH face = CreateSolidBrush(pressed ? RGB(214, 227, 239) : RGB(245, 248, 251));
  FillRect(dc, &r, face);
  DeleteObject(face);
  HBRUSH frame = CreateSolidBrush(kFlatFrame);
  FrameRect(dc, &r, frame);
  DeleteObject(frame);
  const std::wstring text = wide_window_text(item->hwndItem);
  HGDIOBJ old_font = SelectObject(dc, c ? c->font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  const int inset = scale_length(3, g_wizard.dpi);
  RECT measure = r;
  InflateRect(&measure, -inset, -inset);
  RECT calc = measure;
  DrawTextW(dc, text.c_str(), -1, &calc, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  int offset = ((measure.bottom - measure.top) - (calc.bottom - calc.top)) / 2;
  RECT out = measure;
  out.top += std::max(offset, 0);
  if (pressed) OffsetRect(&out, 1, 1);
  DrawTextW(dc, text.c_str(), -1, &out, DT_CENTER | DT_WORDBREAK);
  if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT)) {
    RECT focus = r;
    InflateRect(&focus, -inset, -inset);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
}

bool paint_flat_frame(HWND hwnd, const Control& c) {
  LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  if (!(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && !(style & WS_BORDER)) return false;
  HDC dc = GetWindowDC(hwnd);
  RECT w;
  GetWindowRect(hwnd, &w);
  OffsetRect(&w, -w.left, -w.top);
  HBRUSH frame = CreateSolidBrush(kFlatFrame);
  FrameRect(dc, &w, frame);
  DeleteObject(frame);
  if (ex & WS_EX_CLIENTEDGE) {  // the edge's inner pixel takes the control's own colour
    InflateRect(&w, -1, -1);
    HBRUSH inner = CreateSolidBrush(c.spec.back_colour == kNoColour ? RGB(255, 255, 255) : c.spec.back_colour);
    FrameRect(dc, &w, inner);
    DeleteObject(inner);
  }
  ReleaseDC(hwnd, dc);
  return true;
}

}  // namespace platform::ui
