// List lines and progress posted by another thread without waiting, applied
// on the interface thread in batches.
//
// A requester that reports every unpacked entry would otherwise wait for the
// interface thread once per write, and each list line would be drawn with
// its scroll bar on its own; under Wine that is about 5 ms a line. Here the
// writes go into one queue (in the order they were made) and the interface
// thread applies what has gathered at most kBatchesPerSecond times a second.
//
// A batch is a few short steps, each handled as a message of its own, so the
// interface thread retrieves its messages (and answers whoever sent it one)
// between them:
//   1. the writes: each list touched has its redraw off and gets its lines,
//      each bar's state takes every position in turn; at most
//      kStepBudgetMs of them a step, further steps until the queue is empty
//      (or kMaxWriteSteps steps: the rest then goes to the next batch);
//   2. each list touched has its newest line made the top visible one, its
//      redraw turned back on (the list box updates its scroll range then;
//      show_lists says why its window is not drawable meanwhile) and is
//      invalidated with its frame, as WM_SETREDRAW's documentation asks for
//      a control with a non-client area (the scroll bar); it is painted at
//      the next WM_PAINT, a message of its own;
//   3. each bar touched gets its range and last position (the bar paints
//      itself at once).
// Redrawing the list and its scroll bar costs the same for one line as for
// a hundred (under Wine 5 to 40 ms with a themed scroll bar), so the batches
// are spaced kBatchIntervalMs apart and the window stays idle between them.
//
// Order with everything else the requester does: an operation it sends, a
// notice it posts and a message box it shows all come after its posted
// writes are applied (apply_posted_writes runs first; message_box flushes,
// one step per sent message, so the window answers between the steps even
// when hundreds of writes are still queued).
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "platform/ui/toolkit_internal.h"
#include "platform/wide_text.h"

namespace platform::ui {
namespace {

constexpr DWORD kBatchesPerSecond = 15;
constexpr DWORD kBatchIntervalMs = 1000 / kBatchesPerSecond;
constexpr DWORD kStepBudgetMs = 5;
constexpr int kMaxWriteSteps = 4;
// Steps a flush takes before it applies what is left whole (another
// thread's posts could otherwise keep the queue from emptying).
constexpr int kMaxFlushSteps = 10000;
// kApplyPosted's wParam: posted, a batch once the interval has passed since
// the last one, or the batch's next step now; sent by a waiting requester,
// one step now, answered 1 once nothing is left.
constexpr WPARAM kBatchWhenDue = 0;
constexpr WPARAM kNextStep = 1;
constexpr WPARAM kStepForRequester = 2;

struct PostedWrite {
  enum class What { Line, ProgressMinimum, ProgressMaximum, ProgressPosition } what;
  int id;
  int value;
  std::string text;
};

ExclusiveLock g_lock;               // guards g_queue and g_due
std::deque<PostedWrite> g_queue;    // posted, not yet applied, oldest first
bool g_due = false;                 // a batch's message posted or its timer set

// Interface thread only: the batch in progress.
enum class Step { Idle, Writes, ShowLists, ShowBars };
Step g_step = Step::Idle;           // the batch's next step; Idle: no batch
int g_write_steps = 0;              // write steps taken in this batch
DWORD g_last_batch = 0;             // GetTickCount() at the last batch's start
bool g_applying = false;            // inside a step

// A list box whose redraw is off while a batch fills it, or a progress bar
// whose position the batch moved. Kept by ID: the batch spans messages, and
// a control (with the whole window) may be gone by its next step.
struct Held {
  int id;
  int last_index;  // ListBox: the newest line added in this batch, -1 none
};
std::vector<Held> g_held;

// c's entry in g_held; a list's redraw is turned off when it is new there.
Held& hold(Control* c) {
  for (Held& h : g_held)
    if (h.id == c->spec.id) return h;
  if (c->spec.kind == Kind::ListBox) SendMessageA(c->hwnd, WM_SETREDRAW, FALSE, 0);
  g_held.push_back({c->spec.id, -1});
  return g_held.back();
}

void apply_one(const PostedWrite& w) {
  Control* c = find(w.id);
  if (!c) return;
  if (w.what == PostedWrite::What::Line) {
    if (c->spec.kind != Kind::ListBox) return;
    Held& h = hold(c);
    const std::wstring line = wide_text(w.text);
    LRESULT r = SendMessageW(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (r >= 0) h.last_index = static_cast<int>(r);
    return;
  }
  // Each position goes through the bar's state in turn; the bar's window gets
  // the last once per batch (under Wine every position sent to it costs
  // from a fifth of a millisecond with its redraw off to over one with it on).
  if (c->spec.kind != Kind::ProcessBar) return;
  hold(c);
  const Bound which = w.what == PostedWrite::What::ProgressMinimum   ? Bound::Minimum
                      : w.what == PostedWrite::What::ProgressMaximum ? Bound::Maximum
                                                                     : Bound::Position;
  update_progress(*c, which, w.value);
}

// Applies queued writes in order until the queue is empty or, with a budget,
// the budget is spent. True when the queue was emptied.
bool apply_writes(DWORD budget_ms) {
  HandlerSpan span("writes", 0, static_cast<int>(budget_ms));
  // The performance counter, not the tick count: on Windows the tick count
  // moves in steps of about 16 ms, longer than the whole budget.
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const LONGLONG budget_counts = frequency.QuadPart * budget_ms / 1000;
  for (;;) {
    PostedWrite w;
    {
      std::lock_guard<ExclusiveLock> hold(g_lock);
      if (g_queue.empty()) return true;
      if (budget_ms && QueryPerformanceCounter(&now) && now.QuadPart - start.QuadPart >= budget_counts) return false;
      w = std::move(g_queue.front());
      g_queue.pop_front();
    }
    apply_one(w);
  }
}

// Step 2: each list held shows its newest line and is redrawn (later).
//
// Under Wine the list box draws its scroll bar at once when its redraw comes
// back, and the repaint with RDW_FRAME draws it again: two draws of a themed
// scroll bar a batch, 5 to 50 ms each. The window's own redraw flag
// (DefWindowProc's WM_SETREDRAW, which the list box does not pass on) is off
// while the list box turns its redraw back on: the window is not drawable
// then, so the list box only updates its scroll range, and the one repaint
// below draws the scroll bar, on Windows as well. Both flags are back on
// before this returns; no message is retrieved in between.
void show_lists() {
  for (const Held& h : g_held) {
    Control* c = find(h.id);
    if (!c || c->spec.kind != Kind::ListBox) continue;
    HandlerSpan span("show_list", 0, h.id);
    const HWND list = c->hwnd;
    if (h.last_index >= 0) SendMessageA(list, LB_SETTOPINDEX, h.last_index, 0);
    DefWindowProcA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    DefWindowProcA(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

// Step 3: each bar held takes its state; the batch is over.
void show_bars() {
  for (const Held& h : g_held) {
    Control* c = find(h.id);
    if (!c || c->spec.kind != Kind::ProcessBar) continue;
    HandlerSpan span("show_bar", 0, h.id);
    show_progress(*c);
  }
  g_held.clear();
}

bool queue_empty() {
  std::lock_guard<ExclusiveLock> hold(g_lock);
  return g_queue.empty();
}

// Runs the next step of the batch in progress, or starts one when writes are
// queued (budget_ms 0: the writes without a budget). True when nothing is
// left to do: the queue empty and no batch in progress.
bool step(DWORD budget_ms) {
  if (g_applying) return true;  // a step's own messages led back here
  g_applying = true;
  if (g_step == Step::Idle && !queue_empty()) {
    g_step = Step::Writes;
    g_write_steps = 0;
  }
  switch (g_step) {
    case Step::Idle:
      break;
    case Step::Writes:
      if (apply_writes(budget_ms) || ++g_write_steps >= kMaxWriteSteps)
        g_step = g_held.empty() ? Step::Idle : Step::ShowLists;
      break;
    case Step::ShowLists:
      show_lists();
      g_step = Step::ShowBars;
      break;
    case Step::ShowBars:
      show_bars();
      g_step = Step::Idle;
      break;
  }
  g_applying = false;
  return g_step == Step::Idle && queue_empty();
}

// Everything queued, applied and shown at once.
void apply_all() {
  if (g_applying) return;
  while (!step(0)) {
  }
}

// Queues w; on the interface thread (or before initialise) applies it at once.
void post(PostedWrite w) {
  if (on_interface_thread()) {
    {
      std::lock_guard<ExclusiveLock> hold(g_lock);
      g_queue.push_back(std::move(w));
    }
    apply_all();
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
  if (g_step == Step::Idle && queue_empty()) return;
  apply_all();
}

LRESULT on_posted_writes_due(HWND dispatch, UINT msg, WPARAM when) {
  if (msg == kApplyPosted && when == kStepForRequester) return step(kStepBudgetMs) ? 1 : 0;
  if (msg == WM_TIMER) KillTimer(dispatch, kPostedTimer);
  if (g_step == Step::Idle) {
    // A new batch: not before the interval has passed since the last one.
    const DWORD since = GetTickCount() - g_last_batch;
    if (msg == kApplyPosted && since < kBatchIntervalMs) {
      SetTimer(dispatch, kPostedTimer, kBatchIntervalMs - since, nullptr);
      return 0;
    }
    if (queue_empty()) {
      // A requester's flush took it all meanwhile; the next post wakes us.
      std::lock_guard<ExclusiveLock> hold(g_lock);
      if (g_queue.empty()) {
        g_due = false;
        return 0;
      }
    }
    g_last_batch = GetTickCount();
  }
  step(kStepBudgetMs);
  if (g_step != Step::Idle) {
    // The batch's next step, after whatever else waits for the thread.
    PostMessageA(dispatch, kApplyPosted, kNextStep, 0);
    return 0;
  }
  // The batch is over. Writes queued meanwhile make the next one, after the
  // interval; otherwise the next post wakes us.
  std::lock_guard<ExclusiveLock> hold(g_lock);
  if (g_queue.empty()) {
    g_due = false;
    return 0;
  }
  PostMessageA(dispatch, kApplyPosted, kBatchWhenDue, 0);
  return 0;
}

void post_list_line(int id, const std::string& text) { post({PostedWrite::What::Line, id, 0, text}); }

void post_progress_range(int id, int minimum, int maximum) {
  post({PostedWrite::What::ProgressMinimum, id, minimum, {}});
  post({PostedWrite::What::ProgressMaximum, id, maximum, {}});
}

void post_progress_position(int id, int value) { post({PostedWrite::What::ProgressPosition, id, value, {}}); }

void flush_posted_writes() {
  if (on_interface_thread()) return;  // applied when posted
  // One step per sent message until nothing is left; between two steps the
  // window handles whatever else was sent to it. The operation below then
  // applies anything still left whole (run_on_interface applies every posted
  // write first) and paints the lists and bars.
  for (int i = 0; i < kMaxFlushSteps; ++i)
    if (SendMessageA(dispatch_window(), kApplyPosted, kStepForRequester, 0)) break;
  run_on_interface([] {
    HandlerSpan span("update", 0, 0);
    for (Control& c : g_wizard.controls)
      if (c.spec.kind == Kind::ListBox || c.spec.kind == Kind::ProcessBar) UpdateWindow(c.hwnd);
  });
}

}  // namespace platform::ui
