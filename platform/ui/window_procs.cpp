// The window procedures of the toolkit: the wizard window, the drawn
// controls' classes, visual style 1's subclass of standard controls and the
// notifications every container handles alike. Interface thread only (Windows
// calls a window procedure on the thread that created the window).
#include <windows.h>
#include <commctrl.h>

#include "platform/os_error.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/toolkit_internal.h"
#include "platform/wide_text.h"

namespace platform::ui {

const char kWindowClass[] = "OrvaneWizardWindow";
const char kTransLabelClass[] = "TransLabel";
const char kLabelClass[] = "Label";
const char kShapeBoxClass[] = "ShapeBox";
const char kPageControlClass[] = "PageControl";

namespace {

// Starts moving the wizard window as if its caption were dragged.
void start_window_drag() {
  ReleaseCapture();
  SendMessageA(g_wizard.window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// The notifications every container (the window, a ShapeBox, the page
// container) handles alike: clicks and edits raise the wizard's events, owner-
// drawn buttons are drawn, standard controls get their colours.
bool handle_common(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)hwnd;
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp);
      int code = HIWORD(wp);
      Control* c = find(id);
      if (!c || reinterpret_cast<HWND>(lp) != c->hwnd) break;
      if (c->spec.kind == Kind::Button && code == BN_CLICKED) {
        if (g_wizard.events.clicked) g_wizard.events.clicked(id);
      } else if (c->spec.kind == Kind::EditBox && code == EN_CHANGE) {
        if (g_wizard.suppress_change != id && g_wizard.events.text_changed) g_wizard.events.text_changed(id);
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
        if (focus && IsChild(hwnd, focus)) g_wizard.last_focus = focus;
      } else {
        HWND target = (g_wizard.last_focus && IsWindow(g_wizard.last_focus) && IsChild(hwnd, g_wizard.last_focus))
                          ? g_wizard.last_focus
                          : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target) SetFocus(target);
      }
      return 0;
    case WM_DPICHANGED:
      // Dragged to a monitor of another scaling (or the scaling changed): the
      // whole layout at the new dots per inch, in the rect Windows suggests.
      lay_out_at_dpi(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_CLOSE:
      if (!g_wizard.own_close && g_wizard.events.can_be_closed && !g_wizard.events.can_be_closed()) return 0;
      DestroyWindow(hwnd);
      return 0;
    case kDestroy:
      g_wizard.own_close = true;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      for (Control& c : g_wizard.controls) c.hwnd = nullptr;
      g_wizard.window = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK drawn_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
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
      LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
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
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Past the edit box's own messages (EM_GETSEL 0x00B0 to EM_GETIMESTATUS 0x00D9).
constexpr UINT kEditMessagesEnd = 0x00E0;

}  // namespace

// Visual style 1 for standard controls: a flat one-pixel frame instead of the
// 3-D edge, and window dragging from the progress bar.
LRESULT CALLBACK standard_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* c = reinterpret_cast<Control*>(ref);
  HandlerSpan span(msg == WM_PAINT || msg == WM_NCPAINT || msg == WM_ERASEBKGND ? "paint" : nullptr, msg, c->spec.id);
  if (c->text_pending) {
    // Anything that reads or changes the text or the box's state gets it
    // first; a new text replaces it.
    if (msg == WM_SETTEXT) c->text_pending = false;
    else if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || (msg >= EM_GETSEL && msg < kEditMessagesEnd) ||
             msg == WM_SETFOCUS || msg == WM_PAINT || (msg == WM_SHOWWINDOW && wp))
      give_pending_text(*c);
  }
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (c->spec.kind == Kind::ProcessBar) {
        start_window_drag();
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // The subclass ends with its window, as comctl32 asks.
      common_controls().remove_window_subclass(hwnd, standard_subclass, 1);
      break;
    case WM_NCPAINT: {
      LRESULT r = common_controls().def_subclass_proc(hwnd, msg, wp, lp);
      if (g_wizard.style != 1 || !paint_flat_frame(hwnd, *c)) return r;
      return 0;
    }
    default:
      break;
  }
  return common_controls().def_subclass_proc(hwnd, msg, wp, lp);
}

bool register_classes() {
  static bool done = false;
  if (done) return true;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  // Wide classes: their windows keep their texts in UTF-16.
  const std::wstring window_class = wide_text(kWindowClass);
  WNDCLASSW wc = {};
  wc.hInstance = inst;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpfnWndProc = window_proc;
  wc.lpszClassName = window_class.c_str();
  wc.style = CS_DBLCLKS;
  if (!RegisterClassW(&wc)) {
    trace_os_failure("RegisterClassW", kWindowClass, GetLastError());
    return false;
  }
  for (const char* name : {kTransLabelClass, kLabelClass, kShapeBoxClass, kPageControlClass}) {
    const std::wstring drawn_class = wide_text(name);
    WNDCLASSW d = {};
    d.hInstance = inst;
    d.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    d.lpfnWndProc = drawn_proc;
    d.lpszClassName = drawn_class.c_str();
    if (!RegisterClassW(&d)) {
      trace_os_failure("RegisterClassW", name, GetLastError());
      return false;
    }
  }
  done = true;
  return true;
}

}  // namespace platform::ui
