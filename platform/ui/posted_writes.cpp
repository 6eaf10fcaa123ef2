// List lines and progress posted by another thread without waiting, applied
// on the interface thread in batches.
//
// A requester that reports every unpacked entry would otherwise wait for the
// interface thread once per write, and each list line would be drawn with
// its scroll bar on its own; under Wine that is about 5 ms a line. Here the
// writes go into one queue (in the order they were made) and the interface
// thread applies what has gathered at most kBatchesPerSecond times a second:
// each list touched has its redraw off for the batch, gets its lines, has its
// newest line made the top visible one and is redrawn (scroll range included)
// once; each bar's state takes every position in turn and its window the
// last one. A batch that runs longer than kBatchBudgetMs stops there
// and goes on from the next message, so the window keeps answering.
//
// Order with everything else the requester does: an operation it sends, a
// notice it posts and a message box it shows all come after its posted
// writes are applied (apply_posted_writes runs first; message_box flushes).
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <mutex>
#include <string>

#include "platform/sync.h"
#include "platform/ui/toolkit_internal.h"

namespace platform::ui {
namespace {

constexpr DWORD kBatchesPerSecond = 30;
constexpr DWORD kBatchIntervalMs = 1000 / kBatchesPerSecond;
constexpr DWORD kBatchBudgetMs = 8;
// kApplyPosted's wParam: a batch after the interval, or the rest of one now.
constexpr WPARAM kBatchWhenDue = 0;
constexpr WPARAM kBatchNow = 1;

struct PostedWrite {
  enum class What { Line, ProgressMinimum, ProgressMaximum, ProgressPosition } what;
  int id;
  int value;
  std::string text;
};

ExclusiveLock g_lock;               // guards g_queue and g_due
std::deque<PostedWrite> g_queue;    // posted, not yet applied, oldest first
bool g_due = false;                 // kApplyPosted posted or the timer set
DWORD g_last_batch = 0;             // GetTickCount() at the last batch's start
bool g_applying = false;            // interface thread: inside apply()

// A list box whose redraw is off while a batch fills it, or a progress bar
// whose position the batch moved.
struct Held {
  Control* control;
  int last_index;  // ListBox: the newest line added in this batch, -1 none
};

// c's entry in held; a list's redraw is turned off when it is new there.
Held& hold(Control* c, std::deque<Held>* held) {
  for (Held& h : *held)
    if (h.control == c) return h;
  if (c->spec.kind == Kind::ListBox) SendMessageA(c->hwnd, WM_SETREDRAW, FALSE, 0);
  held->push_back({c, -1});
  return held->back();
}

void apply_one(const PostedWrite& w, std::deque<Held>* held) {
  Control* c = find(w.id);
  if (!c) return;
  if (w.what == PostedWrite::What::Line) {
    if (c->spec.kind != Kind::ListBox) return;
    Held& h = hold(c, held);
    LRESULT r = SendMessageA(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.text.c_str()));
    if (r >= 0) h.last_index = static_cast<int>(r);
    return;
  }
  // Each position goes through the bar's state in turn; the bar's window gets
  // the last once per batch (under Wine every position sent to it costs
  // from a fifth of a millisecond with its redraw off to over one with it on).
  if (c->spec.kind != Kind::ProcessBar) return;
  hold(c, held);
  const Bound which = w.what == PostedWrite::What::ProgressMinimum   ? Bound::Minimum
                      : w.what == PostedWrite::What::ProgressMaximum ? Bound::Maximum
                                                                     : Bound::Position;
  update_progress(*c, which, w.value);
}

// Applies queued writes in order until the queue is empty or, with a budget,
// the budget is spent; then shows each list touched with its newest line on
// top (painted at the next WM_PAINT). True when the queue was emptied.
bool apply(DWORD budget_ms) {
  if (g_applying) return true;  // a write's own messages led back here
  g_applying = true;
  // The performance counter, not the tick count: on Windows the tick count
  // moves in steps of about 16 ms, as long as the whole budget.
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const LONGLONG budget_counts = frequency.QuadPart * budget_ms / 1000;
  std::deque<Held> held;
  bool empty = false;
  {
  HandlerSpan span("writes", 0, static_cast<int>(budget_ms));
  for (;;) {
    PostedWrite w;
    {
      std::lock_guard<ExclusiveLock> hold(g_lock);
      if (g_queue.empty()) {
        empty = true;
        g_due = false;
        break;
      }
      if (budget_ms && QueryPerformanceCounter(&now) && now.QuadPart - start.QuadPart >= budget_counts) break;
      w = std::move(g_queue.front());
      g_queue.pop_front();
    }
    apply_one(w, &held);
  }
  }
  for (const Held& h : held) {
    if (h.control->spec.kind == Kind::ProcessBar) {
      HandlerSpan span("bar", 0, h.control->spec.id);
      show_progress(*h.control);
      continue;
    }
    {
      HandlerSpan span("top", 0, h.control->spec.id);
      if (h.last_index >= 0) SendMessageA(h.control->hwnd, LB_SETTOPINDEX, h.last_index, 0);
    }
    {
      HandlerSpan span("redraw_on", 0, h.control->spec.id);
      SendMessageA(h.control->hwnd, WM_SETREDRAW, TRUE, 0);
    }
    HandlerSpan span("invalidate", 0, h.control->spec.id);
    RedrawWindow(h.control->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  g_applying = false;
  return empty;
}

// Queues w; on the interface thread (or before initialise) applies it at once.
void post(PostedWrite w) {
  if (on_interface_thread()) {
    {
      std::lock_guard<ExclusiveLock> hold(g_lock);
      g_queue.push_back(std::move(w));
    }
    apply(0);
    return;
  }
  bool wake = false;
  {
    std::lock_guard<ExclusiveLock> hold(g_lock);
    g_queue.push_back(std::move(w));
    if (!g_due) g_due = wake = true;
  }
  if (wake) PostMessageA(dispatch_window(), kApplyPosted, kBatchWhenDue, 0);
}

}  // namespace

void apply_posted_writes() {
  {
    std::lock_guard<ExclusiveLock> hold(g_lock);
    if (g_queue.empty()) return;
  }
  apply(0);
}

void on_posted_writes_due(HWND dispatch, UINT msg, WPARAM when) {
  if (msg == WM_TIMER) KillTimer(dispatch, kPostedTimer);
  const DWORD since = GetTickCount() - g_last_batch;
  if (msg == kApplyPosted && when == kBatchWhenDue && since < kBatchIntervalMs) {
    SetTimer(dispatch, kPostedTimer, kBatchIntervalMs - since, nullptr);
    return;
  }
  g_last_batch = GetTickCount();
  // Left over after the budget: the rest is due at once, after whatever
  // else waits for the interface thread.
  if (!apply(kBatchBudgetMs)) PostMessageA(dispatch, kApplyPosted, kBatchNow, 0);
}

void post_list_line(int id, const std::string& text) { post({PostedWrite::What::Line, id, 0, text}); }

void post_progress_range(int id, int minimum, int maximum) {
  post({PostedWrite::What::ProgressMinimum, id, minimum, {}});
  post({PostedWrite::What::ProgressMaximum, id, maximum, {}});
}

void post_progress_position(int id, int value) { post({PostedWrite::What::ProgressPosition, id, value, {}}); }

void flush_posted_writes() {
  if (on_interface_thread()) return;  // applied when posted
  // run_on_interface applies every posted write before the operation.
  run_on_interface([] {
    HandlerSpan span("update", 0, 0);
    for (auto& [id, c] : g_wizard.controls)
      if (c.spec.kind == Kind::ListBox || c.spec.kind == Kind::ProcessBar) UpdateWindow(c.hwnd);
  });
}

}  // namespace platform::ui
