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

// Renders the JPEG resource into a bitmap of the window's size.
HBITMAP load_background(int resource, int width, int height) {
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
  picture->Render(mem, 0, 0, width, height, 0, hm_h, hm_w, -hm_h, nullptr);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  picture->Release();
  return bmp;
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
  HWND hwnd = CreateWindowExW(ex, wide_text(cls).c_str(), text_after_font ? L"" : wide_text(s.text).c_str(), style, s.x,
                              s.y, s.width, s.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                              GetModuleHandleA(nullptr), &c);
  if (!hwnd) {
    trace_os_failure("CreateWindowExW", std::string(cls) + " 控件 " + std::to_string(s.id), GetLastError());
    return nullptr;
  }
  c.hwnd = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
  // Earlier siblings lie in front: each new control goes behind those before it.
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (s.font_height != 0) {
    // The texts are Chinese on every system: asking for the GB2312 character
    // set lets a Western Windows pick a font that has their glyphs.
    c.font = CreateFontW(s.font_height, 0, 0, 0, s.font_weight, FALSE, FALSE, FALSE, GB2312_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"");
  }
  if (!c.font && !g_wizard.gui_font) {
    // The system's GUI font, with the Chinese character set (the one it has
    // on a Chinese Windows already), made once for every control.
    LOGFONTW lf;
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) == sizeof lf) {
      lf.lfCharSet = GB2312_CHARSET;
      g_wizard.gui_font = CreateFontIndirectW(&lf);
    }
  }
  if (!c.font) c.font = g_wizard.gui_font;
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
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  int screen_h = GetSystemMetrics(SM_CYSCREEN);
  int left = (screen_w - spec.width) / 2;
  int top = (screen_h - spec.height) / 2;
  g_wizard.window = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, wide_text(kWindowClass).c_str(),
                                    wide_text(spec.title).c_str(), WS_POPUP | WS_CLIPCHILDREN, left, top, spec.width,
                                    spec.height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!g_wizard.window) {
    trace_os_failure("CreateWindowExW", kWindowClass, GetLastError());
    message_box("无法创建向导窗口。", kMbIconHand, nullptr);
    return -1;
  }
  mark_step("window");
  g_wizard.background = load_background(spec.background_resource, spec.width, spec.height);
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
