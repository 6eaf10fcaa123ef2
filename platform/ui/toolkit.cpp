// The window toolkit over Win32 ANSI windows: builds the one wizard window from
// its description table, routes control notifications to the wizard's events
// and carries control operations from other threads onto the interface thread.
#include "platform/ui/toolkit.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/ui/common_controls.h"
#include "platform/ui/toolkit_win32.h"

namespace ui {
namespace {

constexpr UINT kRunOperation = WM_APP + 1;  // lParam: std::function<void()>*
constexpr UINT kNotice = WM_APP + 2;        // wParam: code
constexpr UINT kEndProgram = WM_APP + 3;    // wParam: exit code
constexpr UINT kDestroy = WM_APP + 4;
constexpr COLORREF kFlatFrame = RGB(123, 158, 189);
constexpr int kProgressLimit = 32767;

const char kWindowClass[] = "OrvaneWizardWindow";
const char kDispatchClass[] = "OrvaneToolkitDispatch";
const char kTransLabelClass[] = "TransLabel";
const char kLabelClass[] = "Label";
const char kShapeBoxClass[] = "ShapeBox";
const char kPageControlClass[] = "PageControl";

struct Control {
  ControlSpec spec;
  HWND hwnd = nullptr;
  HFONT font = nullptr;   // owned when not the stock font
  HBRUSH brush = nullptr; // background brush for WM_CTLCOLOR*
  int current_page = 0;   // PageControl
  int progress_min = 0, progress_max = 100, progress_pos = 0;  // ProcessBar
};

DWORD g_interface_thread = 0;
HWND g_dispatch = nullptr;
HWND g_window = nullptr;
int g_style = 0;
Events g_events;
std::map<int, Control> g_controls;
bool g_own_close = false;
int g_suppress_change = 0;  // EditBox whose own EN_CHANGE set_text swallows
HBITMAP g_background = nullptr;
int g_window_id = 0;
HWND g_last_focus = nullptr;  // control to refocus when the window is activated
void (*g_exit_routine)() = nullptr;
std::once_flag g_exit_once;
bool g_com_initialised = false;

bool on_interface_thread() {
  return g_dispatch == nullptr || GetCurrentThreadId() == g_interface_thread;
}

// Runs op on the interface thread; a caller on another thread waits for it.
void run_on_interface(const std::function<void()>& op) {
  if (on_interface_thread()) {
    op();
    return;
  }
  std::function<void()> copy = op;
  SendMessageA(g_dispatch, kRunOperation, 0, reinterpret_cast<LPARAM>(&copy));
}

Control* find(int id) {
  auto it = g_controls.find(id);
  if (it == g_controls.end() || it->second.hwnd == nullptr) return nullptr;
  return &it->second;
}

Control* find_by_hwnd(HWND hwnd) {
  return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

COLORREF text_colour_of(const Control& c) {
  return c.spec.text_colour == kNoColour ? RGB(0, 0, 0) : c.spec.text_colour;
}

void run_exit_routine_once() {
  std::call_once(g_exit_once, [] {
    if (g_exit_routine) g_exit_routine();
  });
}

void shutdown_toolkit() {
  if (g_window && IsWindow(g_window)) {
    g_own_close = true;
    DestroyWindow(g_window);
  }
  if (g_com_initialised) {
    g_com_initialised = false;
    OleUninitialize();
  }
}

[[noreturn]] void finish_process(int code) {
  run_exit_routine_once();
  shutdown_toolkit();
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

// ---- painting helpers ---------------------------------------------------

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

std::string window_text(HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(hwnd, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// Draws a label's text. Word-wrapped text is set line by line at the font's
// character height (without its internal leading). The layout was made for
// the 12-pixel lines of the Chinese system font; the taller CJK fonts that
// Wine uses for the default GUI font would otherwise push the last lines out
// of a label or under the control that the layout places just below it (the
// frame captions of pages 2 and 3). With a font without internal leading this
// is exactly the font's own line height.
void draw_label_text(HDC dc, const std::string& text, RECT r, UINT format) {
  TEXTMETRICA tm;
  if (!(format & DT_WORDBREAK) || !GetTextMetricsA(dc, &tm) || tm.tmHeight <= 0) {
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    return;
  }
  int pitch = std::max<int>(tm.tmHeight - tm.tmInternalLeading, 1);
  int y = r.top;
  size_t start = 0;
  while (start <= text.size() && y < r.bottom) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    RECT line_rect = {r.left, y, r.right, r.bottom};
    int rows = 1;
    if (!line.empty()) {
      RECT line_calc = line_rect;
      DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &line_calc, format | DT_CALCRECT);
      rows = std::max<int>(1, (line_calc.bottom - line_calc.top + tm.tmHeight - 1) / tm.tmHeight);
    }
    // Centre the glyph cell of the taller line box on the compact row.
    line_rect.top -= (tm.tmHeight - pitch) / 2;
    if (!line.empty()) DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &line_rect, format);
    y += rows * pitch;
    if (end == std::string::npos) break;
    start = end + 2;
  }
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
    std::string text = window_text(c.hwnd);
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
  GetClientRect(g_window, &r);
  if (g_background) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, g_background);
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
  std::string text = window_text(item->hwndItem);
  HGDIOBJ old_font = SelectObject(dc, c ? c->font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  RECT measure = r;
  InflateRect(&measure, -3, -3);
  RECT calc = measure;
  DrawTextA(dc, text.c_str(), -1, &calc, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  int offset = ((measure.bottom - measure.top) - (calc.bottom - calc.top)) / 2;
  RECT out = measure;
  out.top += std::max(offset, 0);
  if (pressed) OffsetRect(&out, 1, 1);
  DrawTextA(dc, text.c_str(), -1, &out, DT_CENTER | DT_WORDBREAK);
  if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT)) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
}

// Starts moving the wizard window as if its caption were dragged.
void start_window_drag() {
  ReleaseCapture();
  SendMessageA(g_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// ---- notifications shared by every container --------------------------

bool handle_common(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)hwnd;
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp);
      int code = HIWORD(wp);
      Control* c = find(id);
      if (!c || reinterpret_cast<HWND>(lp) != c->hwnd) break;
      if (c->spec.kind == Kind::Button && code == BN_CLICKED) {
        if (g_events.clicked) g_events.clicked(id);
      } else if (c->spec.kind == Kind::EditBox && code == EN_CHANGE) {
        if (g_suppress_change != id && g_events.text_changed) g_events.text_changed(id);
      }
      *result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item->CtlType == ODT_BUTTON) {
        draw_flat_button(item);
        *result = TRUE;
        return true;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      Control* c = find_by_hwnd(reinterpret_cast<HWND>(lp));
      if (!c) break;
      HDC dc = reinterpret_cast<HDC>(wp);
      COLORREF back = c->spec.back_colour == kNoColour ? RGB(255, 255, 255) : c->spec.back_colour;
      SetTextColor(dc, text_colour_of(*c));
      SetBkColor(dc, back);
      if (!c->brush) c->brush = CreateSolidBrush(back);
      *result = reinterpret_cast<LRESULT>(c->brush);
      return true;
    }
    default:
      break;
  }
  return false;
}

// ---- window procedures ---------------------------------------------------

LRESULT CALLBACK dispatch_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kRunOperation:
      (*reinterpret_cast<std::function<void()>*>(lp))();
      return 0;
    case kNotice:
      if (g_events.notice) g_events.notice(static_cast<int>(wp));
      return 0;
    case kEndProgram:
      finish_process(static_cast<int>(wp));
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (handle_common(hwnd, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint_window_background(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint_window_background(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_LBUTTONDOWN:
      start_window_drag();
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: focus goes back to the control that had it, else
      // to the first tab stop, never to the window itself.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) g_last_focus = focus;
      } else {
        HWND target = (g_last_focus && IsWindow(g_last_focus) && IsChild(hwnd, g_last_focus))
                          ? g_last_focus
                          : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target) SetFocus(target);
      }
      return 0;
    case WM_CLOSE:
      if (!g_own_close && g_events.can_be_closed && !g_events.can_be_closed()) return 0;
      DestroyWindow(hwnd);
      return 0;
    case kDestroy:
      g_own_close = true;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      for (auto& entry : g_controls) entry.second.hwnd = nullptr;
      g_window = nullptr;
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK drawn_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  Control* c = find_by_hwnd(hwnd);
  LRESULT result = 0;
  if (c && handle_common(hwnd, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!c) break;
      paint_buffered(hwnd, [c](HDC dc) { paint_drawn(*c, dc); });
      return 0;
    case WM_PRINTCLIENT:
      if (c) paint_drawn(*c, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      if (c) c->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return c ? reinterpret_cast<LRESULT>(c->font) : 0;
    case WM_NCHITTEST:
      // A transparent label lets the press fall through to what lies behind it.
      if (c && c->spec.kind == Kind::TransLabel) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (c && (c->spec.kind == Kind::Label || c->spec.kind == Kind::ShapeBox)) {
        start_window_drag();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Visual style 1 for standard controls: a flat one-pixel frame instead of the
// 3-D edge, and window dragging from the progress bar.
LRESULT CALLBACK standard_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* c = reinterpret_cast<Control*>(ref);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (c->spec.kind == Kind::ProcessBar) {
        start_window_drag();
        return 0;
      }
      break;
    case WM_NCPAINT: {
      LRESULT r = common_controls().def_subclass_proc(hwnd, msg, wp, lp);
      if (g_style != 1) return r;
      LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
      LONG style = GetWindowLongA(hwnd, GWL_STYLE);
      if (!(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && !(style & WS_BORDER)) return r;
      HDC dc = GetWindowDC(hwnd);
      RECT w;
      GetWindowRect(hwnd, &w);
      OffsetRect(&w, -w.left, -w.top);
      HBRUSH frame = CreateSolidBrush(kFlatFrame);
      FrameRect(dc, &w, frame);
      DeleteObject(frame);
      if (ex & WS_EX_CLIENTEDGE) {  // the edge's inner pixel takes the control's own colour
        InflateRect(&w, -1, -1);
        HBRUSH inner = CreateSolidBrush(c->spec.back_colour == kNoColour ? RGB(255, 255, 255) : c->spec.back_colour);
        FrameRect(dc, &w, inner);
        DeleteObject(inner);
      }
      ReleaseDC(hwnd, dc);
      return 0;
    }
    default:
      break;
  }
  return common_controls().def_subclass_proc(hwnd, msg, wp, lp);
}

// ---- building the window -----------------------------------------------

bool register_classes() {
  static bool done = false;
  if (done) return true;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.hInstance = inst;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpfnWndProc = window_proc;
  wc.lpszClassName = kWindowClass;
  wc.style = CS_DBLCLKS;
  if (!RegisterClassA(&wc)) return false;
  for (const char* name : {kTransLabelClass, kLabelClass, kShapeBoxClass, kPageControlClass}) {
    WNDCLASSA d = {};
    d.hInstance = inst;
    d.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    d.lpfnWndProc = drawn_proc;
    d.lpszClassName = name;
    if (!RegisterClassA(&d)) return false;
  }
  done = true;
  return true;
}

// Renders the JPEG resource into a bitmap of the window's size.
HBITMAP load_background(int resource, int width, int height) {
  if (resource == 0) return nullptr;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(resource), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!res) return nullptr;
  DWORD size = SizeofResource(module, res);
  const void* bytes = LockResource(LoadResource(module, res));
  if (!bytes || size == 0) return nullptr;
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!global) return nullptr;
  void* dst = GlobalLock(global);
  memcpy(dst, bytes, size);
  GlobalUnlock(global);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(global, TRUE, &stream))) {
    GlobalFree(global);
    return nullptr;
  }
  IPicture* picture = nullptr;
  HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
  stream->Release();
  if (FAILED(hr) || !picture) return nullptr;
  OLE_XSIZE_HIMETRIC hm_w = 0;
  OLE_YSIZE_HIMETRIC hm_h = 0;
  picture->get_Width(&hm_w);
  picture->get_Height(&hm_h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(mem, bmp);
  picture->Render(mem, 0, 0, width, height, 0, hm_h, hm_w, -hm_h, nullptr);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  picture->Release();
  return bmp;
}

HWND parent_hwnd(const ControlSpec& spec) {
  if (spec.parent == g_window_id) return g_window;
  Control* p = find(spec.parent);
  return p ? p->hwnd : nullptr;
}

HWND create_control(Control& c) {
  const ControlSpec& s = c.spec;
  HWND parent = parent_hwnd(s);
  if (!parent) return nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  const char* cls = nullptr;
  uint32_t f = s.flags;
  if (f & kTabStop) style |= WS_TABSTOP;
  if (f & kDisabled) style |= WS_DISABLED;
  if (f & kSunkenEdge) ex |= WS_EX_CLIENTEDGE;
  if (f & kThinBorder) style |= WS_BORDER;
  if (f & kVScroll) style |= WS_VSCROLL;
  switch (s.kind) {
    case Kind::TransLabel: cls = kTransLabelClass; ex |= WS_EX_TRANSPARENT; break;
    case Kind::Label: cls = kLabelClass; break;
    case Kind::ShapeBox: cls = kShapeBoxClass; style |= WS_CLIPCHILDREN; ex |= WS_EX_CONTROLPARENT; break;
    case Kind::PageControl: cls = kPageControlClass; style |= WS_CLIPCHILDREN; ex |= WS_EX_CONTROLPARENT; break;
    case Kind::EditBox:
      cls = "EDIT";
      if (f & kMultiLine) style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      if (f & kAutoHScroll) style |= ES_AUTOHSCROLL;
      style |= (f & kAlignRight) ? ES_RIGHT : ES_LEFT;
      break;
    case Kind::Button:
      cls = "BUTTON";
      style |= BS_MULTILINE | BS_CENTER | BS_VCENTER | (g_style == 1 ? BS_OWNERDRAW : BS_PUSHBUTTON);
      break;
    case Kind::CheckBox:
      cls = "BUTTON";
      style |= BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFT | BS_VCENTER | (g_style == 1 ? BS_FLAT : 0);
      break;
    case Kind::ListBox:
      cls = "LISTBOX";
      style |= LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
      break;
    case Kind::ProcessBar:
      cls = PROGRESS_CLASSA;
      break;
    case Kind::Zip:
      return nullptr;
  }
  HWND hwnd = CreateWindowExA(ex, cls, s.text.c_str(), style, s.x, s.y, s.width, s.height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), GetModuleHandleA(nullptr), &c);
  if (!hwnd) return nullptr;
  c.hwnd = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
  // Earlier siblings lie in front: each new control goes behind those before it.
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (s.font_height != 0) {
    c.font = CreateFontA(s.font_height, 0, 0, 0, s.font_weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "");
  }
  if (!c.font) c.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  switch (s.kind) {
    case Kind::EditBox:
      SendMessageA(hwnd, EM_SETLIMITTEXT, 0, 0);
      break;
    case Kind::CheckBox:
      SendMessageA(hwnd, BM_SETCHECK, (f & kChecked) ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case Kind::ListBox: {
      LRESULT h = SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0);
      if (h != LB_ERR) SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(h + 4, 0));
      break;
    }
    case Kind::ProcessBar:
      SendMessageA(hwnd, PBM_SETRANGE32, 0, 100);
      SendMessageA(hwnd, PBM_SETPOS, 0, 0);
      break;
    default:
      break;
  }
  if ((s.kind == Kind::EditBox || s.kind == Kind::ListBox || s.kind == Kind::ProcessBar) &&
      common_controls().set_window_subclass) {
    common_controls().set_window_subclass(hwnd, standard_subclass, 1, reinterpret_cast<DWORD_PTR>(&c));
    if (g_style == 1) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
  return hwnd;
}

// Shows the controls of `page` on the container and hides all others.
void show_page(Control& container, int page) {
  container.current_page = page;
  for (auto& entry : g_controls) {
    Control& c = entry.second;
    if (c.spec.parent != container.spec.id || !c.hwnd) continue;
    bool visible = c.spec.page == page && !(c.spec.flags & kInvisible);
    ShowWindow(c.hwnd, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void destroy_resources() {
  for (auto& entry : g_controls) {
    Control& c = entry.second;
    if (c.font && c.font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(c.font);
    if (c.brush) DeleteObject(c.brush);
  }
  g_controls.clear();
  if (g_background) DeleteObject(g_background);
  g_background = nullptr;
}

// Message loop of the modal window: Tab cycles focus, Enter and Esc go to the
// focused control unchanged (no default button, no cancel).
void pump_until(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got < 0) return;
    bool enter_or_esc = (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) &&
                        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
    if (!enter_or_esc && g_window && IsDialogMessageA(g_window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

// ---- public operations ---------------------------------------------------

bool initialise() {
  g_interface_thread = GetCurrentThreadId();
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  if (common_controls().init_common_controls_ex) common_controls().init_common_controls_ex(&icc);
  if (!g_com_initialised) g_com_initialised = SUCCEEDED(OleInitialize(nullptr));
  if (!g_dispatch) {
    WNDCLASSA wc = {};
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpfnWndProc = dispatch_proc;
    wc.lpszClassName = kDispatchClass;
    RegisterClassA(&wc);
    g_dispatch = CreateWindowExA(0, kDispatchClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  return g_com_initialised;
}

void enable_visual_style(int style) { g_style = style; }

void set_events(Events events) { g_events = std::move(events); }

int show_window_modal(const WindowSpec& spec) {
  if (!register_classes()) return -1;
  g_controls.clear();
  g_own_close = false;
  g_window_id = spec.id;
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  int screen_h = GetSystemMetrics(SM_CYSCREEN);
  int left = (screen_w - spec.width) / 2;
  int top = (screen_h - spec.height) / 2;
  g_window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kWindowClass, spec.title.c_str(),
                             WS_POPUP | WS_CLIPCHILDREN, left, top, spec.width, spec.height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  if (!g_window) {
    message_box("无法创建向导窗口。", kMbIconHand, nullptr);
    return -1;
  }
  g_background = load_background(spec.background_resource, spec.width, spec.height);
  for (const ControlSpec& s : spec.controls) g_controls[s.id].spec = s;
  // Parents are listed before their children in the description table.
  for (const ControlSpec& s : spec.controls) {
    Control& c = g_controls[s.id];
    if (s.kind == Kind::Zip) continue;
    create_control(c);
  }
  for (auto& entry : g_controls) {
    Control& c = entry.second;
    if (!c.hwnd) continue;
    if (c.spec.kind == Kind::PageControl) show_page(c, 0);
    if (c.spec.page < 0 && !(c.spec.flags & kInvisible) && GetParent(c.hwnd) != nullptr) {
      Control* p = find_by_hwnd(GetParent(c.hwnd));
      if (!p || p->spec.kind != Kind::PageControl) ShowWindow(c.hwnd, SW_SHOWNA);
    }
  }
  // ShapeBox children are on the box's page through their parent.
  for (auto& entry : g_controls) {
    Control& c = entry.second;
    if (!c.hwnd) continue;
    Control* p = find(c.spec.parent);
    if (p && p->spec.kind == Kind::ShapeBox) ShowWindow(c.hwnd, SW_SHOWNA);
  }
  if (g_events.created) g_events.created();
  if (!g_window) return 0;  // created closed it already
  g_last_focus = nullptr;
  ShowWindow(g_window, SW_SHOWNORMAL);
  UpdateWindow(g_window);
  if (GetActiveWindow() == g_window && !IsChild(g_window, GetFocus())) {
    HWND first = GetNextDlgTabItem(g_window, nullptr, FALSE);
    if (first) SetFocus(first);
  }
  pump_until([] { return g_window == nullptr; });
  destroy_resources();
  return 0;
}

namespace {
BOOL CALLBACK any_visible_window(HWND hwnd, LPARAM lp) {
  if (hwnd != g_dispatch && IsWindowVisible(hwnd)) {
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void run_message_loop() {
  auto any_window = [] {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), any_visible_window, reinterpret_cast<LPARAM>(&found));
    return found;
  };
  pump_until([&] { return !any_window(); });
}

void set_text(int id, const std::string& text) {
  run_on_interface([&] {
    Control* c = find(id);
    if (!c) return;
    if (c->spec.kind == Kind::EditBox) {
      g_suppress_change = id;
      SetWindowTextA(c->hwnd, text.c_str());
      g_suppress_change = 0;
      if (g_events.text_changed) g_events.text_changed(id);
      return;
    }
    SetWindowTextA(c->hwnd, text.c_str());
    if (c->spec.kind == Kind::TransLabel) {
      // The area under the label shows through: repaint it with the label.
      RECT r;
      GetWindowRect(c->hwnd, &r);
      HWND parent = GetParent(c->hwnd);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
      RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    } else {
      InvalidateRect(c->hwnd, nullptr, FALSE);
    }
  });
}

std::string get_text(int id) {
  std::string result;
  run_on_interface([&] {
    Control* c = find(id);
    if (c) result = window_text(c->hwnd);
  });
  return result;
}

void set_caption(int id, const std::string& text) {
  run_on_interface([&] {
    Control* c = find(id);
    if (c) SetWindowTextA(c->hwnd, text.c_str());
  });
}

void set_disabled(int id, int disabled) {
  run_on_interface([&] {
    Control* c = find(id);
    if (c) EnableWindow(c->hwnd, disabled ? FALSE : TRUE);
  });
}

void set_current_page(int id, int page) {
  run_on_interface([&] {
    Control* c = find(id);
    if (!c || c->spec.kind != Kind::PageControl || page < 0 || page >= c->spec.page_count) return;
    show_page(*c, page);
  });
}

int get_current_page(int id) {
  int page = -1;
  run_on_interface([&] {
    Control* c = find(id);
    if (c && c->spec.kind == Kind::PageControl) page = c->current_page;
  });
  return page;
}

namespace {
enum class Bound { Minimum, Maximum, Position };
void set_progress(int id, Bound which, int value) {
  run_on_interface([&] {
    Control* c = find(id);
    if (!c || c->spec.kind != Kind::ProcessBar) return;
    int v = std::clamp(value, 0, kProgressLimit);
    if (which == Bound::Minimum) c->progress_min = v;
    else if (which == Bound::Maximum) c->progress_max = v;
    else c->progress_pos = v;
    int low = std::min(c->progress_min, c->progress_max);
    int high = std::max(c->progress_min, c->progress_max);
    c->progress_pos = std::clamp(c->progress_pos, low, high);
    SendMessageA(c->hwnd, PBM_SETRANGE32, low, high);
    SendMessageA(c->hwnd, PBM_SETPOS, c->progress_pos, 0);
  });
}
}  // namespace

void set_progress_minimum(int id, int value) { set_progress(id, Bound::Minimum, value); }
void set_progress_maximum(int id, int value) { set_progress(id, Bound::Maximum, value); }
void set_progress_position(int id, int value) { set_progress(id, Bound::Position, value); }

int get_progress_position(int id) {
  int pos = -1;
  run_on_interface([&] {
    Control* c = find(id);
    if (c && c->spec.kind == Kind::ProcessBar) pos = static_cast<int>(SendMessageA(c->hwnd, PBM_GETPOS, 0, 0));
  });
  return pos;
}

int get_checked(int id) {
  int checked = 0;
  run_on_interface([&] {
    Control* c = find(id);
    if (c && c->spec.kind == Kind::CheckBox)
      checked = SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  });
  return checked;
}

int list_add(int id, const std::string& text) {
  int index = -1;
  run_on_interface([&] {
    Control* c = find(id);
    if (!c || c->spec.kind != Kind::ListBox) return;
    LRESULT r = SendMessageA(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    index = r < 0 ? -1 : static_cast<int>(r);
  });
  return index;
}

void list_set_top(int id, int index) {
  run_on_interface([&] {
    Control* c = find(id);
    if (c && c->spec.kind == Kind::ListBox) SendMessageA(c->hwnd, LB_SETTOPINDEX, index, 0);
  });
}

int message_box(const std::string& text, int flags, const char* title) {
  UINT type = static_cast<UINT>(flags);
  if (!(type & MB_SYSTEMMODAL)) type |= MB_TASKMODAL;
  return MessageBoxA(nullptr, text.c_str(), title ? title : "信息：", type);
}

void destroy_window() {
  g_own_close = true;
  if (g_window) PostMessageA(g_window, kDestroy, 0, 0);
}

void post_notice(int code) {
  if (g_dispatch) PostMessageA(g_dispatch, kNotice, static_cast<WPARAM>(code), 0);
}

void register_exit_routine(void (*routine)()) {
  g_exit_routine = routine;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(run_exit_routine_once);
  }
}

void end_program(int code) {
  if (on_interface_thread()) finish_process(code);
  SendMessageA(g_dispatch, kEndProgram, static_cast<WPARAM>(code), 0);
  for (;;) Sleep(INFINITE);  // the interface thread ends the process
}

HWND window_handle() { return g_window; }

HWND control_handle(int id) {
  HWND hwnd = nullptr;
  run_on_interface([&] {
    Control* c = find(id);
    if (c) hwnd = c->hwnd;
  });
  return hwnd;
}

}  // namespace ui
