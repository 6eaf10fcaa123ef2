// The window toolkit in-process: progress clamping, text changed once per
// set-text, control operations, posted writes and message boxes from a worker
// thread, closing, and end-program with its exit routine.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_win32.h"

namespace {

constexpr int kWindow = 1;
constexpr int kEdit = 10;
constexpr int kBar = 11;
constexpr int kList = 12;
constexpr int kLabel = 13;
const char kTitle[] = "工具包测试窗口";

platform::ui::WindowSpec small_window() {
  platform::ui::WindowSpec w;
  w.id = kWindow;
  w.title = kTitle;
  w.width = 300;
  w.height = 200;
  auto add = [&](int id, platform::ui::Kind kind, int y, uint32_t flags) {
    platform::ui::ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.parent = kWindow;
    c.x = 10;
    c.y = y;
    c.width = 200;
    c.height = 24;
    c.flags = flags;
    w.controls.push_back(c);
  };
  add(kEdit, platform::ui::Kind::EditBox, 10, platform::ui::kAutoHScroll | platform::ui::kSunkenEdge | platform::ui::kTabStop);
  add(kBar, platform::ui::Kind::ProcessBar, 40, platform::ui::kThinBorder);
  add(kList, platform::ui::Kind::ListBox, 70, platform::ui::kSunkenEdge | platform::ui::kVScroll);
  w.controls.back().height = 60;
  add(kLabel, platform::ui::Kind::Label, 140, platform::ui::kVCentre);
  return w;
}

// Shows the small window; `body` runs in the created event and must end by
// arranging platform::ui::destroy_window().
void run_window(std::function<void()> body, platform::ui::Events events = {}) {
  ASSERT_TRUE(platform::ui::initialise());
  platform::ui::enable_visual_style(1);
  events.created = std::move(body);
  platform::ui::set_events(events);
  ASSERT_EQ(platform::ui::show_window_modal(small_window()), 0);
}

struct Range {
  int low, high, pos;
};

Range bar_state() {
  HWND bar = platform::ui::control_handle(kBar);
  return {static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0)),
          static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0)),
          static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0))};
}

TEST(Toolkit, ProgressValuesAreClampedAndTheRangeOrdered) {
  struct Step {
    const char* what;
    int min, max, pos;  // applied in this order from the fresh 0..100 at 0
    Range expected;
  };
  const Step steps[] = {
      {"position above the range", 0, 100, 150, {0, 100, 100}},
      {"maximum above 32767", 0, 40000, 50, {0, 32767, 50}},
      {"negative minimum and position", -5, 100, -3, {0, 100, 0}},
      {"bounds given the wrong way round", 80, 20, 10, {20, 80, 20}},
      {"position above a swapped range", 90, 30, 95, {30, 90, 90}},
  };
  run_window([&] {
    for (const Step& s : steps) {
      platform::ui::set_progress_minimum(kBar, 0);
      platform::ui::set_progress_maximum(kBar, 100);
      platform::ui::set_progress_position(kBar, 0);
      platform::ui::set_progress_minimum(kBar, s.min);
      platform::ui::set_progress_maximum(kBar, s.max);
      platform::ui::set_progress_position(kBar, s.pos);
      Range r = bar_state();
      EXPECT_EQ(r.low, s.expected.low) << s.what;
      EXPECT_EQ(r.high, s.expected.high) << s.what;
      EXPECT_EQ(r.pos, s.expected.pos) << s.what;
      EXPECT_EQ(platform::ui::get_progress_position(kBar), s.expected.pos) << s.what;
    }
    // A position set before the range narrows is pulled into the new range.
    platform::ui::set_progress_minimum(kBar, 0);
    platform::ui::set_progress_maximum(kBar, 100);
    platform::ui::set_progress_position(kBar, 70);
    platform::ui::set_progress_maximum(kBar, 40);
    EXPECT_EQ(bar_state().pos, 40);
    platform::ui::destroy_window();
  });
}

TEST(Toolkit, SetTextOnAnEditBoxRaisesTextChangedExactlyOnce) {
  int changes = 0;
  platform::ui::Events events;
  events.text_changed = [&](int id) {
    EXPECT_EQ(id, kEdit);
    ++changes;
  };
  run_window(
      [&] {
        platform::ui::set_text(kEdit, "C:\\Program Files\\测试\\");
        EXPECT_EQ(changes, 1);
        platform::ui::set_text(kEdit, "C:\\Program Files\\测试\\");  // unchanged text: still once
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(platform::ui::get_text(kEdit), "C:\\Program Files\\测试\\");
        // A change by the user (typing replaces the selection) is raised too.
        HWND edit = platform::ui::control_handle(kEdit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("D:\\"));
        EXPECT_EQ(changes, 3);
        // Labels have no such event.
        platform::ui::set_text(kLabel, "标签文字");
        EXPECT_EQ(changes, 3);
        EXPECT_EQ(platform::ui::get_text(kLabel), "标签文字");
        platform::ui::destroy_window();
      },
      events);
}

// The small window plus a page container whose page 1 holds a multi-line
// edit box with a long text.
constexpr int kPages = 20;
constexpr int kLongEdit = 21;

platform::ui::WindowSpec window_with_pages(const std::string& long_text) {
  platform::ui::WindowSpec w = small_window();
  platform::ui::ControlSpec pages;
  pages.id = kPages;
  pages.kind = platform::ui::Kind::PageControl;
  pages.parent = kWindow;
  pages.x = 220;
  pages.width = 70;
  pages.height = 190;
  pages.page_count = 2;
  w.controls.push_back(pages);
  platform::ui::ControlSpec edit;
  edit.id = kLongEdit;
  edit.kind = platform::ui::Kind::EditBox;
  edit.parent = kPages;
  edit.page = 1;
  edit.width = 60;
  edit.height = 180;
  edit.text = long_text;
  edit.flags = platform::ui::kMultiLine | platform::ui::kVScroll | platform::ui::kTabStop;
  w.controls.push_back(edit);
  return w;
}

// The length of the text the edit box itself holds, asked of the EDIT class's
// own procedure past the toolkit's subclass.
LRESULT held_text_length(HWND edit) {
  const auto edit_proc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(edit, GCLP_WNDPROC));
  return CallWindowProcA(edit_proc, edit, WM_GETTEXTLENGTH, 0, 0);
}

TEST(Toolkit, ALongTextOnALaterPageIsThereForWhateverFirstNeedsIt) {
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "第" + std::to_string(i) + "条：许可协议的一句话，足够长，需要折行。\r\n";
  const std::string replaced = "换成的文字";
  struct Case {
    const char* first_need;
    std::function<void(HWND edit)> act;
    const std::string* expected;  // the text the box then holds
    int text_changes;
  };
  const Case cases[] = {
      {"its page shown", [](HWND) { platform::ui::set_current_page(kPages, 1); }, &long_text, 0},
      {"its line count asked",
       [](HWND edit) { EXPECT_GT(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 40); }, &long_text, 0},
      {"its text read", [&](HWND) { EXPECT_EQ(platform::ui::get_text(kLongEdit), long_text); }, &long_text, 0},
      {"a new text set", [&](HWND) { platform::ui::set_text(kLongEdit, replaced); }, &replaced, 1},
  };
  for (const Case& c : cases) {
    int changes = 0;
    platform::ui::Events events;
    events.text_changed = [&](int) { ++changes; };
    events.created = [&] {
      HWND edit = platform::ui::control_handle(kLongEdit);
      c.act(edit);
      // Whatever reads it afterwards finds the same text: the initial one
      // never comes back over a newer one.
      EXPECT_EQ(held_text_length(edit), static_cast<LRESULT>(c.expected->size())) << c.first_need;
      platform::ui::set_current_page(kPages, 1);
      EXPECT_EQ(platform::ui::get_text(kLongEdit), *c.expected) << c.first_need;
      EXPECT_EQ(changes, c.text_changes) << c.first_need;
      platform::ui::destroy_window();
    };
    ASSERT_TRUE(platform::ui::initialise());
    platform::ui::enable_visual_style(1);
    platform::ui::set_events(events);
    ASSERT_EQ(platform::ui::show_window_modal(window_with_pages(long_text)), 0);
  }
}

TEST(Toolkit, WorkerControlOperationsTakeEffectOnTheInterfaceThread) {
  DWORD ui_thread = GetCurrentThreadId();
  std::atomic<int> changed_on_ui{0};
  std::thread worker;
  platform::ui::Events events;
  events.text_changed = [&](int) {
    if (GetCurrentThreadId() == ui_thread) ++changed_on_ui;
  };
  events.notice = [&](int code) {
    EXPECT_EQ(GetCurrentThreadId(), ui_thread);
    EXPECT_EQ(code, 42);
    worker.join();
    platform::ui::destroy_window();
  };
  run_window(
      [&] {
        worker = std::thread([&] {
          // Each call returns only after the interface thread carried it out.
          for (int i = 0; i < 30; ++i) {
            int index = platform::ui::list_add(kList, "第" + std::to_string(i) + "行");
            EXPECT_EQ(index, i);
            platform::ui::list_set_top(kList, index);
          }
          EXPECT_EQ(SendMessageA(platform::ui::control_handle(kList), LB_GETCOUNT, 0, 0), 30);
          EXPECT_GT(SendMessageA(platform::ui::control_handle(kList), LB_GETTOPINDEX, 0, 0), 20);
          platform::ui::set_text(kEdit, "由工作线程写入");
          EXPECT_EQ(changed_on_ui.load(), 1);
          EXPECT_EQ(platform::ui::get_text(kEdit), "由工作线程写入");
          platform::ui::set_progress_position(kBar, 500);
          EXPECT_EQ(platform::ui::get_progress_position(kBar), 100);
          EXPECT_EQ(platform::ui::list_add(999, "no such list"), -1);
          platform::ui::post_notice(42);
        });
      },
      events);
}

TEST(Toolkit, VisualStyleOneFramesStandardControlsFlatInItsBlue) {
  const COLORREF blue = RGB(123, 158, 189);
  std::vector<COLORREF> corners;
  platform::ui::Events events;
  events.notice = [&](int) {  // the window is on screen by now
    for (int id : {kEdit, kBar, kList}) {
      HWND hwnd = platform::ui::control_handle(id);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      RECT r;
      GetWindowRect(hwnd, &r);
      HDC dc = GetWindowDC(hwnd);
      // Outer ring: the blue line; just inside a sunken edge: no dark 3-D shade.
      corners.push_back(GetPixel(dc, 0, 0));
      corners.push_back(GetPixel(dc, r.right - r.left - 1, r.bottom - r.top - 1));
      corners.push_back(GetPixel(dc, (r.right - r.left) / 2, 0));
      ReleaseDC(hwnd, dc);
    }
    platform::ui::destroy_window();
  };
  run_window([] { platform::ui::post_notice(0); }, events);
  ASSERT_EQ(corners.size(), 9u);
  for (size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(corners[i], blue) << "pixel " << i;
}

struct BoxSeen {
  std::string title, text;
  DWORD thread = 0;
  bool owner_window_enabled = false;
  bool interface_responsive = false;
};

BOOL CALLBACK find_our_box(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char cls[32] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && std::string(cls) == "#32770") {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

TEST(Toolkit, MessageBoxFromAWorkerBelongsToTheWorkerAndLeavesTheWindowWorking) {
  struct Case {
    const char* title;  // nullptr: none
    const char* expected_title;
  } cases[] = {{"向导提示！", "向导提示！"}, {nullptr, "信息："}};
  for (const Case& c : cases) {
    BoxSeen seen;
    std::atomic<DWORD> worker_id{0};
    int answer = 0;
    std::thread worker, watcher;
    platform::ui::Events events;
    events.notice = [&](int) {
      worker.join();
      watcher.join();
      platform::ui::destroy_window();
    };
    run_window(
        [&] {
          worker = std::thread([&] {
            worker_id = GetCurrentThreadId();
            answer = platform::ui::message_box("工作线程的提示", platform::ui::kMbIconExclamation, c.title);
            platform::ui::post_notice(0);
          });
          watcher = std::thread([&] {
            HWND box = nullptr;
            for (int i = 0; i < 500 && !box; ++i) {
              EnumWindows(find_our_box, reinterpret_cast<LPARAM>(&box));
              if (!box) Sleep(10);
            }
            if (!box) return;
            char buffer[256] = {};
            GetWindowTextA(box, buffer, sizeof buffer);
            seen.title = buffer;
            GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
            seen.text = buffer;
            seen.thread = GetWindowThreadProcessId(box, nullptr);
            seen.owner_window_enabled = IsWindowEnabled(platform::ui::window_handle()) != 0;
            DWORD_PTR r = 0;
            seen.interface_responsive =
                SendMessageTimeoutA(platform::ui::window_handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r) != 0;
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
          });
        },
        events);
    EXPECT_EQ(seen.title, c.expected_title);
    EXPECT_EQ(seen.text, "工作线程的提示");
    EXPECT_EQ(seen.thread, worker_id.load());
    EXPECT_NE(seen.thread, GetCurrentThreadId());
    EXPECT_TRUE(seen.owner_window_enabled);
    EXPECT_TRUE(seen.interface_responsive);
    EXPECT_EQ(answer, IDOK);
  }
}

// What the list and bar show at one moment.
struct Shown {
  std::vector<std::string> lines;
  bool newest_in_view = false;  // the last line lies inside the list's client area
  bool painted = false;         // list and bar visible, nothing left to paint
  bool scroll_bar_follows = false;  // its scroll bar spans every line, its thumb at the top line
  int position = -1;
};

Shown shown_now() {
  Shown s;
  HWND list = platform::ui::control_handle(kList);
  HWND bar = platform::ui::control_handle(kBar);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char buffer[64] = {};
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
    s.lines.push_back(buffer);
  }
  RECT item = {}, client = {};
  GetClientRect(list, &client);
  if (count > 0 && SendMessageA(list, LB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&item)) != LB_ERR)
    s.newest_in_view = item.top >= client.top && item.bottom <= client.bottom;
  s.painted = IsWindowVisible(list) && IsWindowVisible(bar) && !GetUpdateRect(list, nullptr, FALSE) &&
              !GetUpdateRect(bar, nullptr, FALSE);
  SCROLLINFO scroll = {};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_RANGE | SIF_POS;
  s.scroll_bar_follows = GetScrollInfo(list, SB_VERT, &scroll) && scroll.nMax == count - 1 &&
                         scroll.nPos == SendMessageA(list, LB_GETTOPINDEX, 0, 0) && scroll.nPos > 0;
  s.position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
  return s;
}

std::vector<std::string> numbered_lines(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i < to; ++i) lines.push_back("第" + std::to_string(i) + "行");
  return lines;
}

// The list and bar at the moment a message box of this thread is about to be
// activated (a CBT hook on the thread that shows it).
Shown g_at_box;
HHOOK g_box_hook = nullptr;
LRESULT CALLBACK note_at_box(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) g_at_box = shown_now();
  return CallNextHookEx(g_box_hook, code, wp, lp);
}

// Posted writes never wait, yet whatever the worker does next sees all of
// them, in order: a sent operation, a message box (activated only once they
// are on screen, even when the window was busy meanwhile) and a notice. On
// the interface thread a post takes effect at once.
TEST(Toolkit, PostedWritesReachTheWindowInOrderBeforeTheWorkersNextStep) {
  constexpr int kBusy = 1, kDone = 2;
  std::thread worker, watcher;
  int sent_index = -1;
  Shown at_notice;
  std::vector<std::string> expected = {"界面线程"};
  HANDLE busy = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  platform::ui::Events events;
  events.notice = [&](int code) {
    if (code == kBusy) {  // the window is held up while the worker goes on
      SetEvent(busy);
      Sleep(500);
      return;
    }
    at_notice = shown_now();
    worker.join();
    watcher.join();
    platform::ui::destroy_window();
  };
  // Posts lines [from, to), the bar following each line as page 5's does.
  auto post_lines = [](int from, int to) {
    for (int i = from; i < to; ++i) {
      platform::ui::post_progress_position(kBar, i);
      platform::ui::post_list_line(kList, "第" + std::to_string(i) + "行");
    }
  };
  run_window(
      [&] {
        platform::ui::post_list_line(kList, "界面线程");
        EXPECT_EQ(SendMessageA(platform::ui::control_handle(kList), LB_GETCOUNT, 0, 0), 1);
        worker = std::thread([&] {
          platform::ui::post_progress_range(kBar, 0, 1000);
          post_lines(0, 400);
          sent_index = platform::ui::list_add(kList, "同步");
          platform::ui::post_notice(kBusy);
          WaitForSingleObject(busy, INFINITE);
          post_lines(400, 700);
          g_box_hook = SetWindowsHookExA(WH_CBT, note_at_box, nullptr, GetCurrentThreadId());
          platform::ui::message_box("出错了", platform::ui::kMbOk, nullptr);
          UnhookWindowsHookEx(g_box_hook);
          post_lines(700, 750);
          platform::ui::post_notice(kDone);
        });
        watcher = std::thread([&] {
          HWND box = nullptr;
          for (int i = 0; i < 3000 && !box; ++i) {
            EnumWindows(find_our_box, reinterpret_cast<LPARAM>(&box));
            if (!box) Sleep(10);
          }
          if (box) PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        });
      },
      events);
  for (const std::string& line : numbered_lines(0, 400)) expected.push_back(line);
  EXPECT_EQ(sent_index, 401);
  expected.push_back("同步");
  for (const std::string& line : numbered_lines(400, 700)) expected.push_back(line);
  EXPECT_EQ(g_at_box.lines, expected);
  EXPECT_TRUE(g_at_box.newest_in_view);
  EXPECT_TRUE(g_at_box.painted);
  EXPECT_TRUE(g_at_box.scroll_bar_follows);
  EXPECT_EQ(g_at_box.position, 699);
  for (const std::string& line : numbered_lines(700, 750)) expected.push_back(line);
  EXPECT_EQ(at_notice.lines, expected);
  EXPECT_TRUE(at_notice.newest_in_view);
  EXPECT_TRUE(at_notice.scroll_bar_follows);
  EXPECT_EQ(at_notice.position, 749);
  CloseHandle(busy);
}

// The flush test's list: at the first line added while the interface thread
// handles a message another thread sent (a step of the worker's flush),
// another thread asks the list for its count; the answer is kept.
struct AskOnce {
  WNDPROC list_proc = nullptr;
  bool asked = false;
  std::atomic<LRESULT> count_when_answered{-1};
  std::thread asker;
};
AskOnce* g_ask = nullptr;

void CALLBACK note_count(HWND, UINT, ULONG_PTR, LRESULT count) { g_ask->count_when_answered = count; }

LRESULT CALLBACK asking_list_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == LB_ADDSTRING && !g_ask->asked && InSendMessage()) {
    g_ask->asked = true;
    HANDLE queued = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_ask->asker = std::thread([hwnd, queued] {
      // Queued behind the step in progress; answered when the interface
      // thread next retrieves its messages, to this thread when it does.
      SendMessageCallbackA(hwnd, LB_GETCOUNT, 0, 0, note_count, 0);
      SetEvent(queued);
      for (int i = 0; i < 6000 && g_ask->count_when_answered < 0; ++i) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        if (g_ask->count_when_answered < 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
    });
    WaitForSingleObject(queued, INFINITE);
    CloseHandle(queued);
  }
  return CallWindowProcA(g_ask->list_proc, hwnd, msg, wp, lp);
}

// A worker waiting for thousands of queued writes (its flush before a message
// box or its last notice) has them applied a short step at a time: a message
// another thread sends during the first step is answered after that step,
// not after the whole queue. Every line still arrives.
TEST(Toolkit, AWaitingWorkersFlushLetsTheWindowAnswerBetweenItsSteps) {
  constexpr int kPosted = 1, kDone = 2;
  constexpr int kLines = 10000;
  AskOnce ask;
  g_ask = &ask;
  std::thread worker;
  LRESULT final_count = -1;
  HANDLE busy = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE all_posted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  platform::ui::Events events;
  events.notice = [&](int code) {
    if (code == kPosted) {
      // The window is held up while the worker posts every line, and then
      // handles only sent messages until the question is answered, so the
      // flush finds all of them still queued and no batch of its own runs.
      SetEvent(busy);
      WaitForSingleObject(all_posted, INFINITE);
      for (int i = 0; i < 6000 && ask.count_when_answered < 0; ++i) {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
      }
      return;
    }
    final_count = SendMessageA(platform::ui::control_handle(kList), LB_GETCOUNT, 0, 0);
    worker.join();
    if (ask.asker.joinable()) ask.asker.join();
    platform::ui::destroy_window();
  };
  run_window(
      [&] {
        HWND list = platform::ui::control_handle(kList);
        ask.list_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(asking_list_proc)));
        worker = std::thread([&] {
          platform::ui::post_notice(kPosted);
          WaitForSingleObject(busy, INFINITE);
          for (int i = 0; i < kLines; ++i) platform::ui::post_list_line(kList, "第" + std::to_string(i) + "行");
          SetEvent(all_posted);
          platform::ui::flush_posted_writes();
          platform::ui::post_notice(kDone);
        });
      },
      events);
  g_ask = nullptr;
  EXPECT_TRUE(ask.asked);
  EXPECT_GT(ask.count_when_answered, 0);
  EXPECT_LT(ask.count_when_answered, kLines);
  EXPECT_EQ(final_count, kLines);
  CloseHandle(busy);
  CloseHandle(all_posted);
}

TEST(Toolkit, CloseRequestsAskCanBeClosedButDestroyWindowDoesNot) {
  int asked = 0;
  bool allow = false;
  platform::ui::Events events;
  events.can_be_closed = [&] {
    ++asked;
    return allow;
  };
  events.notice = [&](int step) {
    if (step == 1) {
      EXPECT_EQ(asked, 1);
      EXPECT_TRUE(IsWindow(platform::ui::window_handle()));  // refused: still there
      platform::ui::destroy_window();
    }
  };
  run_window(
      [&] {
        PostMessageA(platform::ui::window_handle(), WM_CLOSE, 0, 0);
        platform::ui::post_notice(1);
      },
      events);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(platform::ui::window_handle(), nullptr);
}

// The exit routine reports where it ran; a second run ends the process with
// 99, which no death test below expects.
DWORD g_main_thread = 0;
int g_exit_runs = 0;
void exit_routine() {
  if (++g_exit_runs > 1) _exit(99);
  std::fprintf(stderr, "exit routine ran on the %s thread\n",
               GetCurrentThreadId() == g_main_thread ? "interface" : "other");
  std::fflush(stderr);
}

void start_toolkit_with_exit_routine() {
  g_main_thread = GetCurrentThreadId();
  platform::ui::initialise();
  platform::ui::register_exit_routine(exit_routine);
}

TEST(ToolkitDeathTest, EndProgramFromAWorkerHandsOverAndEndsWithItsCode) {
  EXPECT_EXIT(
      {
        start_toolkit_with_exit_routine();
        platform::ui::Events events;
        events.created = [] {
          std::thread([] {
            platform::ui::end_program(7);
            std::fprintf(stderr, "end_program returned\n");  // never reached
          }).detach();
        };
        platform::ui::set_events(events);
        platform::ui::show_window_modal(small_window());
        std::fprintf(stderr, "window loop ended\n");
        _exit(50);
      },
      ::testing::ExitedWithCode(7), "^exit routine ran on the interface thread\n$");
}

TEST(ToolkitDeathTest, EndProgramOnTheInterfaceThreadRunsTheExitRoutineOnce) {
  EXPECT_EXIT(
      {
        start_toolkit_with_exit_routine();
        platform::ui::Events events;
        events.created = [] { platform::ui::end_program(3); };
        platform::ui::set_events(events);
        platform::ui::show_window_modal(small_window());
        _exit(50);
      },
      ::testing::ExitedWithCode(3), "^exit routine ran on the interface thread\n$");
}

TEST(ToolkitDeathTest, ReturningFromTheEntryRoutineRunsTheExitRoutineOnce) {
  EXPECT_EXIT(
      {
        start_toolkit_with_exit_routine();
        platform::ui::Events events;
        events.created = [] { platform::ui::destroy_window(); };
        platform::ui::set_events(events);
        platform::ui::show_window_modal(small_window());
        platform::ui::run_message_loop();
        std::exit(0);  // what returning from main does
      },
      ::testing::ExitedWithCode(0), "^exit routine ran on the interface thread\n$");
}

}  // namespace
