// The toolkit's control operations (toolkit.h). Each one runs on the
// interface thread: called from another thread it is carried over there and
// the caller waits (interface_thread.cpp states how).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/ui/toolkit_internal.h"
#include "platform/ui/toolkit_win32.h"
#include "platform/wide_text.h"

namespace platform::ui {
namespace {

// The upper clamp for every progress bound and position; update_progress limits values to
// 0..kProgressLimit.
constexpr int kProgressLimit = 32767;

}  // namespace

void enable_visual_style(int style) { g_wizard.style = style; }

void set_events(Events events) { g_wizard.events = std::move(events); }

void set_text(int id, const std::string& text) {
  run_on_interface([&] {
    Control* c = find(id);
    if (!c) return;
    if (c->spec.kind == Kind::EditBox) {
      // Marks this box so that the EN_CHANGE caused by SetWindowTextW is swallowed. The mark is
      // cleared before the handler runs, which raises text_changed exactly once, even when the
      // text is unchanged.
      g_wizard.suppress_change = id;
      SetWindowTextW(c->hwnd, wide_text(text).c_str());
      g_wizard.suppress_change = 0;
      if (g_wizard.events.text_changed) g_wizard.events.text_changed(id);
      return;
    }
    SetWindowTextW(c->hwnd, wide_text(text).c_str());
    if (c->spec.kind == Kind::TransLabel) {
      // The area under the label shows through: repaint it with the label.
      RECT r;
      // Maps the label's screen rect into the parent's client coordinates, using the RECT as two
      // POINTs. The parent then repaints that area with its children at once, so the background
      // shows through the new text.
      GetWindowRect(c->hwnd, &r);
      HWND parent = GetParent(c->hwnd);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
      RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    } else {
      // Other kinds repaint only themselves; FALSE leaves their background unerased.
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
    if (c) SetWindowTextW(c->hwnd, wide_text(text).c_str());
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
    // An unknown ID, another kind or a page outside 0..page_count-1 leaves the page shown as it
    // is.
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

// Only the named value changes, and the position is then clamped into the ordered range. Example:
// min 80, max 20, position 90 gives clamp(90, 20, 80) = 80.
void update_progress(Control& c, Bound which, int value) {
  int v = std::clamp(value, 0, kProgressLimit);
  if (which == Bound::Minimum) c.progress_min = v;
  else if (which == Bound::Maximum) c.progress_max = v;
  else c.progress_pos = v;
  c.progress_pos = std::clamp(c.progress_pos, std::min(c.progress_min, c.progress_max),
                              std::max(c.progress_min, c.progress_max));
}

void show_progress(Control& c) {
  // The window gets the ordered range, so bounds stored as 80 and 20 show as 20..80, followed by
  // the stored position.
  SendMessageA(c.hwnd, PBM_SETRANGE32, std::min(c.progress_min, c.progress_max),
               std::max(c.progress_min, c.progress_max));
  SendMessageA(c.hwnd, PBM_SETPOS, c.progress_pos, 0);
}

namespace {
// Shared by the three setters: each call updates the state and shows it at once, while posted
// writes show a bar once per batch.
void set_progress(int id, Bound which, int value) {
  run_on_interface([&] {
    Control* c = find(id);
    if (!c || c->spec.kind != Kind::ProcessBar) return;
    update_progress(*c, which, value);
    show_progress(*c);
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
    // Reads the bar's window, not progress_pos, so the result is the position the bar was last
    // given.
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
    const std::wstring line = wide_text(text);
    LRESULT r = SendMessageW(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // LB_ADDSTRING returns a negative code (LB_ERR or LB_ERRSPACE) on failure; that becomes -1.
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
  // Everything this thread posted is applied and painted before the box.
  flush_posted_writes();
  UINT type = static_cast<UINT>(flags);
  // With no owner, MB_TASKMODAL disables this thread's top-level windows while the box is shown,
  // unless the caller asked for system-modal.
  if (!(type & MB_SYSTEMMODAL)) type |= MB_TASKMODAL;
  return MessageBoxW(nullptr, wide_text(text).c_str(), wide_text(title ? title : "信息：").c_str(), type);
}

void with_busy_pointer(const std::function<void()>& wait) {
  // The pointer stays as set: while wait runs the thread answers no
  // WM_SETCURSOR that would set it back.
  HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  wait();
  SetCursor(before);
}

void destroy_window() {
  // The flag is set first so the close skips can_be_closed. The destruction is only posted, so
  // this returns at once; with no window, only the flag is set.
  g_wizard.own_close = true;
  if (g_wizard.window) PostMessageA(g_wizard.window, kDestroy, 0, 0);
}

// Returns the field as it is at the moment, without run_on_interface, on any thread.
HWND window_handle() { return g_wizard.window; }

HWND control_handle(int id) {
  // Stays nullptr for an unknown ID; the handle is read on the interface thread.
  HWND hwnd = nullptr;
  run_on_interface([&] {
    Control* c = find(id);
    if (c) hwnd = c->hwnd;
  });
  return hwnd;
}

}  // namespace platform::ui
