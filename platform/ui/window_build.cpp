// Building the wizard window from its description: the window, its JPEG
// background, every control; the message loop that runs it modally; and the
// release of what it held. Interface thread only.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <string>

#include "platform/os_error.h"
#include "platform/resources.h"
#include "platform/step_times.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/scaling.h"
#include "platform/ui/toolkit_internal.h"
#include "platform/wide_text.h"

namespace platform::ui {

WindowState g_wizard;

void ControlTable::fill(const std::vector<ControlSpec>& specs) {
  controls_.reset(new Control[specs.size()]);
  count_ = 0;
  for (const ControlSpec& s : specs) {
    Control* c = find(s.id);
    if (!c) c = &controls_[count_++];
    c->spec = s;
  }
}

Control* ControlTable::find(int id) {
  for (Control& c : *this)
    if (c.spec.id == id) return &c;
  return nullptr;
}

void ControlTable::clear() {
  controls_.reset();
  count_ = 0;
}

Control* find(int id) {
  Control* c = g_wizard.controls.find(id);
  return c && c->hwnd ? c : nullptr;
}

Control* find_by_hwnd(HWND hwnd) {
  return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Shows the controls of `page` on the container and hides all others.
void show_page(Control& container, int page) {
  container.current_page = page;
  for (Control& c : g_wizard.controls) {
    if (c.spec.parent != container.spec.id || !c.hwnd) continue;
    bool visible = c.spec.page == page && !(c.spec.flags & kInvisible);
    if (visible) give_pending_text(c);
    ShowWindow(c.hwnd, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void give_pending_text(Control& c) {
  if (!c.text_pending) return;
  c.text_pending = false;
  g_wizard.suppress_change = c.spec.id;  // its initial text, not a change
  SetWindowTextW(c.hwnd, wide_text(c.spec.text).c_str());
  g_wizard.suppress_change = 0;
}

namespace {

// Renders the JPEG resource into a bitmap of the window's size: at its
// design size (design_width x design_height) as it is drawn; at any other
// size drawn at the design size first and then stretched with HALFTONE (each
// pixel averaged from the source pixels it covers: no jagged edges, no
// dropped lines), which costs the program no bytes of a second picture.
HBITMAP load_background(int resource, int design_width, int design_height, int width, int height) {
  if (resource == 0) return nullptr;
  const platform::ResourceBytes jpeg = platform::find_rcdata(static_cast<unsigned>(resource));
  if (!jpeg.data || jpeg.size == 0) return nullptr;
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, jpeg.size);
  if (!global) return nullptr;
  void* dst = GlobalLock(global);
  memcpy(dst, jpeg.data, jpeg.size);
  GlobalUnlock(global);
  const std::string subject = "RCDATA " + std::to_string(resource);
  IStream* stream = nullptr;
  HRESULT hr = CreateStreamOnHGlobal(global, TRUE, &stream);
  if (FAILED(hr)) {
    trace_os_failure("CreateStreamOnHGlobal", subject, static_cast<uint32_t>(hr));
    GlobalFree(global);
    return nullptr;
  }
  IPicture* picture = nullptr;
  hr = OleLoadPicture(stream, static_cast<LONG>(jpeg.size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
  stream->Release();
  if (FAILED(hr) || !picture) {
    trace_os_failure("OleLoadPicture", subject, static_cast<uint32_t>(hr));
    return nullptr;
  }
  OLE_XSIZE_HIMETRIC hm_w = 0;
  OLE_YSIZE_HIMETRIC hm_h = 0;
  picture->get_Width(&hm_w);
  picture->get_Height(&hm_h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(mem, bmp);
  if (width == design_width && height == design_height) {
    picture->Render(mem, 0, 0, width, height, 0, hm_h, hm_w, -hm_h, nullptr);
  } else {
    HDC design = CreateCompatibleDC(screen);
    HBITMAP design_bmp = CreateCompatibleBitmap(screen, design_width, design_height);
    HGDIOBJ design_old = SelectObject(design, design_bmp);
    picture->Render(design, 0, 0, design_width, design_height, 0, hm_h, hm_w, -hm_h, nullptr);
    SetStretchBltMode(mem, HALFTONE);
    SetBrushOrgEx(mem, 0, 0, nullptr);  // as HALFTONE asks
    StretchBlt(mem, 0, 0, width, height, design, 0, 0, design_width, design_height, SRCCOPY);
    SelectObject(design, design_old);
    DeleteObject(design_bmp);
    DeleteDC(design);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  picture->Release();
  return bmp;
}

// The system's GUI font with the Chinese character set (the one it has on a
// Chinese Windows already) at the window's dots per inch, made once for every
// control; the stock font is made for the system's setting, which a window
// on another monitor may not have. nullptr when it cannot be made.
HFONT shared_gui_font() {
  if (g_wizard.gui_font) return g_wizard.gui_font;
  LOGFONTW lf;
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) != sizeof lf) return nullptr;
  lf.lfCharSet = GB2312_CHARSET;
  HDC screen = GetDC(nullptr);
  const int system_dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  if (system_dpi > 0 && system_dpi != g_wizard.dpi) lf.lfHeight = MulDiv(lf.lfHeight, g_wizard.dpi, system_dpi);
  g_wizard.gui_font = CreateFontIndirectW(&lf);
  return g_wizard.gui_font;
}

// Gives control c its font at the window's dots per inch (c.font), telling
// its window with WM_SETFONT (redraw: repaint it). The font it had before is
// the caller's to release.
void give_font(Control& c, BOOL redraw) {
  const ControlSpec& s = c.spec;
  c.font = nullptr;
  if (s.font_height != 0) {
    // The texts are Chinese on every system: asking for the GB2312 character
    // set lets a Western Windows pick a font that has their glyphs.
    c.font = CreateFontW(scale_length(s.font_height, g_wizard.dpi), 0, 0, 0, s.font_weight, FALSE, FALSE, FALSE,
                         GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"");
  }
  if (!c.font) c.font = shared_gui_font();
  if (!c.font) c.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), redraw);
}

// ListBox c: its items a few pixels taller than its font's lines (4 at 96
// dots per inch), read after its font was given.
void give_item_height(Control& c) {
  LRESULT h = SendMessageA(c.hwnd, LB_GETITEMHEIGHT, 0, 0);
  if (h != LB_ERR) SendMessageA(c.hwnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(h + scale_length(4, g_wizard.dpi), 0));
}

// The window a control is created in: the wizard window or its parent control.
HWND parent_hwnd(const ControlSpec& spec) {
  if (spec.parent == g_wizard.window_id) return g_wizard.window;
  Control* p = find(spec.parent);
  return p ? p->hwnd : nullptr;
}

// Creates the control's window from its description, hidden, behind its
// earlier siblings; nullptr for a ZIP control or a missing parent.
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
      style |= BS_MULTILINE | BS_CENTER | BS_VCENTER | (g_wizard.style == 1 ? BS_OWNERDRAW : BS_PUSHBUTTON);
      break;
    case Kind::CheckBox:
      cls = "BUTTON";
      style |= BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFT | BS_VCENTER | (g_wizard.style == 1 ? BS_FLAT : 0);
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
  // An edit box gets its text after its font: a long word-wrapped text is
  // laid out once, not once for the system font and again for its own.
  const bool text_after_font = s.kind == Kind::EditBox;
  // Wide windows throughout: texts shown by GBK on any system code page.
  const RECT at = scale_rect(s.x, s.y, s.width, s.height, g_wizard.dpi);
  HWND hwnd = CreateWindowExW(ex, wide_text(cls).c_str(), text_after_font ? L"" : wide_text(s.text).c_str(), style,
                              at.left, at.top, at.right - at.left, at.bottom - at.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), GetModuleHandleA(nullptr), &c);
  if (!hwnd) {
    trace_os_failure("CreateWindowExW", std::string(cls) + " 控件 " + std::to_string(s.id), GetLastError());
    return nullptr;
  }
  c.hwnd = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
  // Earlier siblings lie in front: each new control goes behind those before it.
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  give_font(c, FALSE);
  switch (s.kind) {
    case Kind::EditBox:
      SendMessageA(hwnd, EM_SETLIMITTEXT, 0, 0);
      break;
    case Kind::CheckBox:
      SendMessageA(hwnd, BM_SETCHECK, (f & kChecked) ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case Kind::ListBox:
      give_item_height(c);
      break;
    case Kind::ProcessBar:
      SendMessageA(hwnd, PBM_SETRANGE32, 0, 100);
      SendMessageA(hwnd, PBM_SETPOS, 0, 0);
      break;
    default:
      break;
  }
  bool subclassed = false;
  if ((s.kind == Kind::EditBox || s.kind == Kind::ListBox || s.kind == Kind::ProcessBar) &&
      common_controls().set_window_subclass) {
    subclassed = common_controls().set_window_subclass(hwnd, standard_subclass, 1, reinterpret_cast<DWORD_PTR>(&c));
    if (g_wizard.style == 1) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
  if (text_after_font && !s.text.empty()) {
    // A long text on a later page waits until it is needed; the subclass
    // sees every request that could need it.
    c.text_pending = true;
    if (!subclassed || !(f & kMultiLine) || s.page <= 0) give_pending_text(c);
  }
  return hwnd;
}

}  // namespace

void lay_out_at_dpi(int dpi, const RECT& window_rect) {
  if (!g_wizard.window || dpi <= 0) return;
  g_wizard.dpi = dpi;
  const int width = window_rect.right - window_rect.left;
  const int height = window_rect.bottom - window_rect.top;
  SetWindowPos(g_wizard.window, nullptr, window_rect.left, window_rect.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (HBITMAP old = g_wizard.background) {
    g_wizard.background = load_background(g_wizard.background_resource, g_wizard.design_width,
                                          g_wizard.design_height, width, height);
    DeleteObject(old);
  }
  HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HFONT old_gui = g_wizard.gui_font;
  g_wizard.gui_font = nullptr;
  for (Control& c : g_wizard.controls) {
    if (!c.hwnd) continue;
    const RECT at = scale_rect(c.spec.x, c.spec.y, c.spec.width, c.spec.height, dpi);
    SetWindowPos(c.hwnd, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT old = c.font;
    give_font(c, TRUE);
    if (old && old != old_gui && old != stock) DeleteObject(old);
    if (c.spec.kind == Kind::ListBox) give_item_height(c);
  }
  if (old_gui) DeleteObject(old_gui);
  RedrawWindow(g_wizard.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

namespace {

// Releases the fonts, brushes and background picture of the destroyed window
// and forgets its controls.
void destroy_resources() {
  for (Control& c : g_wizard.controls) {
    if (c.font && c.font != GetStockObject(DEFAULT_GUI_FONT) && c.font != g_wizard.gui_font) DeleteObject(c.font);
    if (c.brush) DeleteObject(c.brush);
  }
  g_wizard.controls.clear();
  if (g_wizard.gui_font) DeleteObject(g_wizard.gui_font);
  g_wizard.gui_font = nullptr;
  if (g_wizard.background) DeleteObject(g_wizard.background);
  g_wizard.background = nullptr;
}

// Message loop of the modal window: Tab cycles focus, Enter and Esc go to the
// focused control unchanged (no default button, no cancel).
void pump_until(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got < 0) return;
    HandlerSpan span("message", msg.message, msg.hwnd ? GetDlgCtrlID(msg.hwnd) : 0);
    bool enter_or_esc = (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) &&
                        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
    if (!enter_or_esc && g_wizard.window && IsDialogMessageW(g_wizard.window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// EnumThreadWindows callback: sets *lp and stops at the first visible window
// other than the dispatch window.
BOOL CALLBACK any_visible_window(HWND hwnd, LPARAM lp) {
  if (hwnd != dispatch_window() && IsWindowVisible(hwnd)) {
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int show_window_modal(const WindowSpec& spec) {
  mark_step("modal");
  if (!register_classes()) return -1;
  g_wizard.controls.clear();
  g_wizard.own_close = false;
  g_wizard.window_id = spec.id;
  g_wizard.design_width = spec.width;
  g_wizard.design_height = spec.height;
  g_wizard.background_resource = spec.background_resource;
  // Centred on the screen at the system's scaling; where the monitor the
  // window lands on has another, it is made that size there, centred again.
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  g_wizard.dpi = dpi_of_window(nullptr);
  RECT size = scale_rect(0, 0, spec.width, spec.height, g_wizard.dpi);
  g_wizard.window = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, wide_text(kWindowClass).c_str(),
                                    wide_text(spec.title).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                                    (screen_w - size.right) / 2, (screen_h - size.bottom) / 2, size.right, size.bottom,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!g_wizard.window) {
    trace_os_failure("CreateWindowExW", kWindowClass, GetLastError());
    message_box("无法创建向导窗口。", kMbIconHand, nullptr);
    return -1;
  }
  const int window_dpi = dpi_of_window(g_wizard.window);
  if (window_dpi != g_wizard.dpi) {
    g_wizard.dpi = window_dpi;
    size = scale_rect(0, 0, spec.width, spec.height, g_wizard.dpi);
    SetWindowPos(g_wizard.window, nullptr, (screen_w - size.right) / 2, (screen_h - size.bottom) / 2, size.right,
                 size.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  mark_step("window");
  g_wizard.background =
      load_background(spec.background_resource, spec.width, spec.height, size.right, size.bottom);
  mark_step("background");
  g_wizard.controls.fill(spec.controls);
  // Parents are listed before their children in the description table.
  for (const ControlSpec& s : spec.controls) {
    if (s.kind == Kind::Zip) continue;
    create_control(*g_wizard.controls.find(s.id));
  }
  for (Control& c : g_wizard.controls) {
    if (!c.hwnd) continue;
    if (c.spec.kind == Kind::PageControl) show_page(c, 0);
    if (c.spec.page < 0 && !(c.spec.flags & kInvisible) && GetParent(c.hwnd) != nullptr) {
      Control* p = find_by_hwnd(GetParent(c.hwnd));
      if (!p || p->spec.kind != Kind::PageControl) ShowWindow(c.hwnd, SW_SHOWNA);
    }
  }
  // ShapeBox children are on the box's page through their parent.
  for (Control& c : g_wizard.controls) {
    if (!c.hwnd) continue;
    Control* p = find(c.spec.parent);
    if (p && p->spec.kind == Kind::ShapeBox) ShowWindow(c.hwnd, SW_SHOWNA);
  }
  mark_step("controls");
  if (g_wizard.events.created) g_wizard.events.created();
  if (!g_wizard.window) return 0;  // created closed it already
  mark_step("created");
  g_wizard.last_focus = nullptr;
  ShowWindow(g_wizard.window, SW_SHOWNORMAL);
  mark_step("shown");
  UpdateWindow(g_wizard.window);
  mark_step("painted");
  if (GetActiveWindow() == g_wizard.window && !IsChild(g_wizard.window, GetFocus())) {
    HWND first = GetNextDlgTabItem(g_wizard.window, nullptr, FALSE);
    if (first) SetFocus(first);
  }
  pump_until([] { return g_wizard.window == nullptr; });
  destroy_resources();
  return 0;
}

void run_message_loop() {
  auto any_window = [] {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), any_visible_window, reinterpret_cast<LPARAM>(&found));
    return found;
  };
  pump_until([&] { return !any_window(); });
}

}  // namespace platform::ui
