// Which thread runs what, and how the process ends.
//
// THE THREADS. The thread that calls initialise() is the interface thread.
// It creates every window, and it alone reads or writes g_wizard and the
// controls; nothing of the toolkit is locked but the queue of posted writes
// (3). Every other thread (in the setup: the install worker) is a requester.
//
// WHO WAITS FOR WHOM. A requester may wait for the interface thread; the
// interface thread never waits for a requester.
//   1. A control operation called on a requester (set_text, list_add,
//      set_progress_position, ...) is sent to the dispatch window with
//      SendMessage. The requester is blocked until the interface thread has
//      run the operation, including any event handler it raises (text_changed
//      of set_text), and results come back by value. The interface thread
//      runs it the next time it retrieves messages: in its message loop, or in
//      any loop that retrieves messages meanwhile (a message box of its own,
//      the move loop of a dragged window, its own SendMessage to another
//      thread). While the interface thread is busy without retrieving messages
//      (an event handler running a program with run_program(..., wait=true))
//      the requester waits that long.
//   2. So a requester's writes reach the window one at a time, in the order it
//      made them, each finished before its next line of code runs: a list line
//      is in the list box and the bar at its position when list_add or
//      set_progress_position returns. They show on the screen when the
//      interface thread next paints (WM_PAINT comes once its queue is empty).
//   3. post_list_line and post_progress_* (posted_writes.cpp) queue the write
//      and return at once; the interface thread applies queued writes in
//      batches, in order. Before it runs an operation sent by a requester
//      (1), raises a notice (4) or lets a requester's message box appear (5),
//      it applies every write queued so far: a requester's posted writes
//      reach the window before anything it does after them.
//   4. post_notice posts and returns at once. The notice handler runs later on
//      the interface thread, after every operation the same requester made
//      before posting (those were finished, or queued, when it posted).
//   5. message_box runs on the calling thread. On a requester its box has no
//      owner and disables none of the interface thread's windows: the wizard
//      window stays usable and keeps running its events while the box is up.
//   6. Before initialise() there is no dispatch window: every operation runs
//      directly on its caller, and post_notice does nothing.
//   Because of 1, the interface thread must not wait for a requester to end
//   (WaitForSingleObject on its handle) while that requester may be sending
//   an operation: both would wait forever. It learns of the end by a notice.
//   A thread that only posts (post_notice) and never calls a control
//   operation or message_box is no requester: the interface thread may wait
//   for it (the setup's start-up check, wizard/setup_check.h). Such a thread
//   may start before initialise(): post_notice reads the dispatch window
//   atomically and does nothing while there is none.
//
// HOW THE PROCESS ENDS. The exit routine (register_exit_routine) runs at most
// once however the process ends, guarded by one platform::Once:
//   a. end_program on the interface thread: the exit routine, then the
//      toolkit's shutdown (the window is destroyed as the program's own act,
//      so can_be_closed is not asked; OLE is uninitialised), stdio is flushed
//      and ExitProcess(code) ends every thread.
//   b. end_program on a requester: it sends kEndProgram to the dispatch
//      window, the interface thread does (a) there, and the requester, still
//      waiting in SendMessage, ends with the process; it never returns.
//   c. main returns: the C runtime's exit runs the exit routine (atexit); the
//      window is long gone by then.
//   ExitProcess stops other threads wherever they are. The toolkit cannot know
//   whether a requester is at a safe point: the caller of end_program must
//   (the wizard refuses to close while its worker unpacks).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/step_times.h"
#include "platform/sync.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/toolkit_internal.h"

namespace platform::ui {
namespace {

// Messages of the dispatch window.
constexpr UINT kRunOperation = WM_APP + 1;  // lParam: std::function<void()>*, run it
constexpr UINT kNotice = WM_APP + 2;        // wParam: code, raise notice
constexpr UINT kEndProgram = WM_APP + 3;    // wParam: exit code, end the process

const char kDispatchClass[] = "OrvaneToolkitDispatch";

DWORD g_interface_thread = 0;
// Message-only window of the interface thread; atomic because post_notice may
// run on a thread started before initialise().
std::atomic<HWND> g_dispatch{nullptr};
void (*g_exit_routine)() = nullptr;
Once g_exit_once;
bool g_com_initialised = false;

void run_exit_routine_once() {
  g_exit_once.call([] {
    if (g_exit_routine) g_exit_routine();
  });
}

void shutdown_toolkit() {
  if (g_wizard.window && IsWindow(g_wizard.window)) {
    g_wizard.own_close = true;
    DestroyWindow(g_wizard.window);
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

LRESULT CALLBACK dispatch_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HandlerSpan span("dispatch", msg, static_cast<int>(wp));
  switch (msg) {
    case kRunOperation:
      apply_posted_writes();
      (*reinterpret_cast<std::function<void()>*>(lp))();
      return 0;
    case kNotice:
      apply_posted_writes();
      if (g_wizard.events.notice) g_wizard.events.notice(static_cast<int>(wp));
      return 0;
    case kApplyPosted:
      return on_posted_writes_due(hwnd, msg, wp);
    case WM_TIMER:
      if (wp == kPostedTimer) {
        on_posted_writes_due(hwnd, msg, wp);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case kEndProgram:
      finish_process(static_cast<int>(wp));
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

bool on_interface_thread() {
  return g_dispatch == nullptr || GetCurrentThreadId() == g_interface_thread;
}

void run_on_interface(const std::function<void()>& op) {
  if (on_interface_thread()) {
    apply_posted_writes();
    op();
    return;
  }
  std::function<void()> copy = op;
  SendMessageA(g_dispatch, kRunOperation, 0, reinterpret_cast<LPARAM>(&copy));
}

HWND dispatch_window() { return g_dispatch; }

bool initialise() {
  g_interface_thread = GetCurrentThreadId();
  open_handler_times();
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  if (common_controls().init_common_controls_ex) common_controls().init_common_controls_ex(&icc);
  mark_step("common_controls");
  if (!g_com_initialised) g_com_initialised = SUCCEEDED(OleInitialize(nullptr));
  mark_step("com");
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

void post_notice(int code) {
  if (HWND dispatch = g_dispatch) PostMessageA(dispatch, kNotice, static_cast<WPARAM>(code), 0);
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

}  // namespace platform::ui
