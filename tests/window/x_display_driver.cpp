// x_display_driver <out-file> <seconds> [drags]
// The only process that enters its Wine virtual desktop: it starts the setup
// (which inherits the desktop), measures its window, drags it with the X
// pointer when asked, closes it and waits for it to end. Results go to
// out-file, one "name value" line each, for x_display_test.sh to compare; a
// line that cannot be measured is written as "name none". Every wait is a
// condition polled under one overall deadline, <seconds> from the start;
// nothing sleeps for a fixed time. A wait the deadline ends is written once as
// "gave_up <what it waited for>", and every later step fails at once, so the
// driver ends soon after its deadline (the setup is ended with it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "automation.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"

namespace {

DWORD g_deadline_ms = 0;
const DWORD g_start = GetTickCount();

DWORD elapsed_ms() { return GetTickCount() - g_start; }
bool time_left() { return elapsed_ms() < g_deadline_ms; }
int ms_left() { return time_left() ? static_cast<int>(g_deadline_ms - elapsed_ms()) : 0; }

FILE* g_out = nullptr;
std::string g_scratch;  // folder for the answers of the X queries, ends in '\'

void put(const char* name, const std::string& value) {
  std::fprintf(g_out, "%s %s\n", name, value.c_str());
  std::fflush(g_out);
}

// Polls cond until it holds (true) or the overall deadline passes (false).
// `what` names the condition, with no blanks, for the one "gave_up" line;
// `seen`, when given, adds what was last seen instead.
bool wait_for(const std::string& what, const std::function<bool()>& cond,
              const std::function<std::string()>& seen = nullptr) {
  static bool gave_up = false;
  for (;;) {
    if (cond()) return true;
    if (!time_left()) {
      if (!gave_up) {
        gave_up = true;
        put("gave_up", what + (seen ? "/seen:" + seen() : ""));
      }
      return false;
    }
    Sleep(10);
  }
}

std::string pair_text(long a, long b, char sep) { return std::to_string(a) + sep + std::to_string(b); }
std::string point_text(POINT p) { return pair_text(p.x, p.y, ','); }

POINT window_origin(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return {r.left, r.top};
}

bool same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// Starts a Unix program (Wine allows it) with its standard output going to
// `out` when given. Wine does not report when a Unix program ends, so every
// use is followed by a wait for its effect.
void run_unix(std::string command, HANDLE out = nullptr) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  if (out) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
  }
  PROCESS_INFORMATION pi = {};
  // Wine starts a Unix program without a Windows process: hProcess stays
  // null and hThread holds no handle of ours (closing it may close another
  // handle this program holds).
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, out != nullptr, 0, nullptr, nullptr, &si, &pi) &&
      pi.hProcess) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

// Pointer input comes from the X server, as a user's would: xdotool moves
// and clicks the X pointer, and Wine reads the events in order from its X
// connection. Input injected with SendInput instead races the X pointer warps
// Wine makes for it.
void xdotool(const std::string& args) { run_unix("/usr/bin/xdotool " + args); }

// Where the X server has the window: the top-left corner of its X window (whose
// id Wine keeps in the window property "__wine_x11_whole_window") in X screen
// points, as xwininfo reports it. Waits for the answer; false when none came
// before the deadline or the query failed.
bool x_server_origin(HWND win, POINT* origin) {
  static int serial = 0;
  const auto id = reinterpret_cast<UINT_PTR>(GetPropA(win, "__wine_x11_whole_window"));
  if (!id) return false;
  const std::string answer = g_scratch + "xquery" + std::to_string(++serial) + ".txt";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(answer.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  // The shell's last line tells that xwininfo has ended, and how.
  run_unix("/bin/sh -c \"/usr/bin/xwininfo -id " + std::to_string(id) + " 2>/dev/null; echo end=$?\"", out);
  CloseHandle(out);
  std::string text;
  const bool ended = wait_for("the_answer_of_xwininfo", [&] {
    text.clear();
    if (FILE* f = std::fopen(answer.c_str(), "rb")) {
      char buf[1024];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text.find("end=") != std::string::npos && text.back() == '\n';
  });
  DeleteFileA(answer.c_str());
  if (!ended || text.find("end=0\n") == std::string::npos) return false;
  const size_t x = text.find("Absolute upper-left X:"), y = text.find("Absolute upper-left Y:");
  if (x == std::string::npos || y == std::string::npos) return false;
  origin->x = std::atol(text.c_str() + x + 22);
  origin->y = std::atol(text.c_str() + y + 22);
  return true;
}

// Waits until the window is at rest in a place both Windows and the X server
// agree on, other than `away_from` when given, and sets *at to it.
// Wine turns the window-relative position of an X pointer event into a screen
// point with its own idea of where the window is; an event the X server
// makes while the two differ (the window moved in Windows but not yet on the
// X server) lands off by the difference, and a drag's release would then move
// the window again. So no pointer event is handed over until they agree.
bool window_at_rest(HWND win, POINT* at, const POINT* away_from = nullptr) {
  POINT windows = {}, x = {-1, -1};
  bool x_known = false;
  return wait_for(
      away_from ? "the_window_moved_from_" + point_text(*away_from) : "the_window_at_rest",
      [&] {
        windows = window_origin(win);
        if (away_from && same(windows, *away_from)) return false;
        x_known = x_server_origin(win, &x);
        if (!x_known || !same(windows, x) || !same(window_origin(win), windows)) return false;
        *at = windows;
        return true;
      },
      [&] { return "windows=" + point_text(windows) + ",x_server=" + (x_known ? point_text(x) : "none"); });
}

// Screen points of this desktop are X screen points: the desktop's X window
// lies at the X screen's origin.
std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

bool pointer_at(int x, int y) {
  POINT p;
  return GetCursorPos(&p) && p.x == x && p.y == y;
}

bool left_button_up() { return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); }

// Puts the pointer on screen point (x, y) and waits until Wine has it there.
bool pointer_to(int x, int y) {
  xdotool("mousemove " + at(x, y));
  return wait_for("the_pointer_at_" + at(x, y), [&] { return pointer_at(x, y) && left_button_up(); });
}

// The window's thread holds the mouse: a button or an edit box pressed, or
// the move loop of a drag (which also sets GUI_INMOVESIZE).
bool mouse_captured(HWND win) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(win, nullptr), &info) &&
         (info.hwndCapture != nullptr || (info.flags & GUI_INMOVESIZE));
}

enum class Expect { Moves, StaysPut };

// A left-button drag from window point (x, y) by (+40, +25) in two steps;
// returns how far the window's top-left corner moved, or "none". Each step is
// handed over only once the window's thread has taken the one before: the
// press once it holds the mouse; a step of a drag that moves the window once
// the window has moved for it and is at rest on the X server too; a step of
// one that must not move once Wine has the pointer there (the window stays
// put, so the X server and Windows keep agreeing on it); the release once the
// thread has let go (a drag's move loop has ended then, with the window where
// it stays).
std::string drag(HWND win, int x, int y, Expect expect) {
  POINT from;
  if (!window_at_rest(win, &from)) return "none";
  const int sx = from.x + x, sy = from.y + y;
  if (!pointer_to(sx, sy)) return "none";
  xdotool("mousedown 1");
  if (!wait_for("the_press_taken", [&] { return mouse_captured(win); })) return "none";
  POINT now = from;
  for (const POINT step : {POINT{20, 10}, POINT{40, 25}}) {
    xdotool("mousemove " + at(sx + step.x, sy + step.y));
    const bool taken = expect == Expect::Moves
                           ? window_at_rest(win, &now, &now)
                           : wait_for("the_pointer_at_" + at(sx + step.x, sy + step.y),
                                      [&] { return pointer_at(sx + step.x, sy + step.y); });
    if (!taken) return "none";
  }
  xdotool("mouseup 1");
  if (!wait_for("the_release_taken", [&] { return left_button_up() && !mouse_captured(win); })) return "none";
  const POINT end = window_origin(win);
  return pair_text(end.x - from.x, end.y - from.y, ',');
}

// Adds two offsets "dx,dy" written by drag(); "none" when either is.
std::string sum(const std::string& a, const std::string& b) {
  long ax, ay, bx, by;
  if (std::sscanf(a.c_str(), "%ld,%ld", &ax, &ay) != 2 || std::sscanf(b.c_str(), "%ld,%ld", &bx, &by) != 2)
    return "none";
  return pair_text(ax + bx, ay + by, ',');
}

// A left click on window point (x, y).
bool click(HWND win, int x, int y) {
  POINT origin;
  if (!window_at_rest(win, &origin) || !pointer_to(origin.x + x, origin.y + y)) return false;
  xdotool("click 1");
  return true;
}

int run(bool drags, const std::string& temp) {
  automation::SetupProcess setup;  // ends the setup if it is still running
  if (!setup.start_setup(temp)) {
    put("started", "no");
    return 1;
  }
  put("started", "yes");
  HWND win = setup.wait_for_window(wizard::kWindowTitle, ms_left());
  if (!win) {
    put("window", "none");
    return 1;
  }
  RECT r = {};
  GetWindowRect(win, &r);
  put("screen", pair_text(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 'x'));
  put("size", pair_text(r.right - r.left, r.bottom - r.top, 'x'));
  put("position", pair_text(r.left, r.top, ','));
  put("frame", std::to_string(GetWindowLongW(win, GWL_STYLE) & 0x00CF0000));

  if (drags) {
    // A drag that must not move is followed by a background drag that
    // moves, and the two offsets are added: a window that moved for the
    // first as well shows more than the one step.
    put("drag_background", drag(win, 20, 200, Expect::Moves));
    put("drag_label", drag(win, 48 + 16 + 200, 108 + 18 + 60, Expect::Moves));
    const std::string button = drag(win, 376 + 40, 316 + 16, Expect::StaysPut);
    put("drag_button_then_background", sum(button, drag(win, 20, 200, Expect::Moves)));
    // A click on Next shows page 1 with the licence edit box.
    put("page1", click(win, 376 + 40, 316 + 16) &&
                         wait_for("page_1_shown", [&] { return setup.visible(wizard::ids::kLicenceEdit); })
                     ? "yes"
                     : "no");
    const std::string edit = drag(win, 48 + 19 + 200, 108 + 19 + 80, Expect::StaysPut);
    put("drag_edit_then_background", sum(edit, drag(win, 20, 200, Expect::Moves)));
  }

  PostMessageW(win, WM_CLOSE, 0, 0);
  DWORD code = 99;
  put("exit", setup.wait_for_exit(&code, ms_left()) ? std::to_string(code) : "none");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  g_out = std::fopen(argv[1], "wb");  // "\n" line ends, as the script reads them
  if (!g_out) return 2;
  const std::string out = argv[1];
  g_scratch = out.substr(0, out.find_last_of("\\/") + 1);
  g_deadline_ms = static_cast<DWORD>(std::atol(argv[2])) * 1000;
  const bool drags = argc > 3 && std::string(argv[3]) == "drags";
  const std::string temp = automation::unique_temp_folder("xdisplay");
  const int code = run(drags, temp);
  put("end", "yes");
  std::fclose(g_out);
  return code;
}
