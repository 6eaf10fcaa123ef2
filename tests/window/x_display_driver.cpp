// x_display_driver <out-file> [drags]
// The only process that enters its Wine virtual desktop: it starts the setup
// (which inherits the desktop), measures its window, drags it with the X
// pointer when asked, closes it and waits for it to end. Results go to out-file, one
// "name value" line each, for x_display_test.sh to compare; a line that
// cannot be measured is written as "name none". Every wait is a condition
// polled under one overall deadline; nothing sleeps for a fixed time.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "automation.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"

namespace {

constexpr DWORD kOverallDeadlineMs = 150000;
const DWORD g_start = GetTickCount();

bool time_left() { return GetTickCount() - g_start < kOverallDeadlineMs; }

// Polls cond until it holds (true) or the overall deadline passes (false).
bool wait_for(const std::function<bool()>& cond) {
  for (;;) {
    if (cond()) return true;
    if (!time_left()) return false;
    Sleep(10);
  }
}

FILE* g_out = nullptr;

void put(const char* name, const std::string& value) {
  std::fprintf(g_out, "%s %s\n", name, value.c_str());
  std::fflush(g_out);
}

std::string pair_text(long a, long b, char sep) { return std::to_string(a) + sep + std::to_string(b); }

RECT window_rect(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return r;
}

// Pointer input comes from the X server, as a user's would: xdotool (started
// here as a Unix program, which Wine allows) moves and clicks the X pointer,
// and Wine reads the events in order from its one X connection. Input
// injected with SendInput instead races the X pointer warps Wine makes for
// it, and a late motion event of an earlier warp can move a window that is
// being dragged. Wine does not report when a Unix program ends, so every use
// is followed by a wait for its effect.
void xdotool(const std::string& args) {
  std::string command = "/usr/bin/xdotool " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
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
  return wait_for([&] { return pointer_at(x, y) && left_button_up(); });
}

// The window's thread holds the mouse: a button or an edit box pressed, or
// the move loop of a drag (which also sets GUI_INMOVESIZE).
bool mouse_captured(HWND win) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(win, nullptr), &info) &&
         (info.hwndCapture != nullptr || (info.flags & GUI_INMOVESIZE));
}

// A left-button drag from window point (x, y) by (+40, +25) in two steps,
// each step handed over only once the window's thread has taken the one
// before: the press once it holds the mouse, the release once it has let go
// (a drag's move loop has ended then, with the window where it stays).
bool drag(HWND win, int x, int y) {
  const RECT r = window_rect(win);
  const int sx = r.left + x, sy = r.top + y;
  if (!pointer_to(sx, sy)) return false;
  xdotool("mousedown 1");
  if (!wait_for([&] { return mouse_captured(win); })) return false;
  xdotool("mousemove " + at(sx + 20, sy + 10) + " mousemove " + at(sx + 40, sy + 25));
  if (!wait_for([&] { return pointer_at(sx + 40, sy + 25); })) return false;
  xdotool("mouseup 1");
  return wait_for([&] { return left_button_up() && !mouse_captured(win); });
}

// A left click on window point (x, y).
bool click(HWND win, int x, int y) {
  const RECT r = window_rect(win);
  if (!pointer_to(r.left + x, r.top + y)) return false;
  xdotool("click 1");
  return true;
}

// How far the window's top-left corner is from `from` once a drag is done.
std::string offset_from(HWND win, const RECT& from) {
  const RECT now = window_rect(win);
  return pair_text(now.left - from.left, now.top - from.top, ',');
}

int run(bool drags, const std::string& temp) {
  automation::SetupProcess setup;
  if (!setup.start_setup(temp)) {
    put("started", "no");
    return 1;
  }
  put("started", "yes");
  HWND win = setup.wait_for_window(wizard::kWindowTitle, static_cast<int>(kOverallDeadlineMs));
  if (!win) {
    put("window", "none");
    return 1;
  }
  const RECT r = window_rect(win);
  put("screen", pair_text(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 'x'));
  put("size", pair_text(r.right - r.left, r.bottom - r.top, 'x'));
  put("position", pair_text(r.left, r.top, ','));
  put("frame", std::to_string(GetWindowLongW(win, GWL_STYLE) & 0x00CF0000));

  if (drags) {
    // Each drag is complete when drag() returns. One that must not move is
    // followed by a background drag that moves, so its result is a movement
    // too: a window that moved for the first as well shows twice the offset.
    RECT from = window_rect(win);
    put("drag_background", drag(win, 20, 200) ? offset_from(win, from) : "none");
    from = window_rect(win);
    put("drag_label", drag(win, 48 + 16 + 200, 108 + 18 + 60) ? offset_from(win, from) : "none");
    from = window_rect(win);
    const bool button = drag(win, 376 + 40, 316 + 16);
    put("drag_button_then_background",
        button && drag(win, 20, 200) ? offset_from(win, from) : "none");
    // A click on Next shows page 1 with the licence edit box.
    put("page1", click(win, 376 + 40, 316 + 16) && wait_for([&] { return setup.visible(wizard::ids::kLicenceEdit); })
                     ? "yes"
                     : "no");
    from = window_rect(win);
    const bool edit = drag(win, 48 + 19 + 200, 108 + 19 + 80);
    put("drag_edit_then_background", edit && drag(win, 20, 200) ? offset_from(win, from) : "none");
  }

  PostMessageW(win, WM_CLOSE, 0, 0);
  DWORD code = 99;
  const DWORD left = kOverallDeadlineMs - (GetTickCount() - g_start);
  put("exit", setup.wait_for_exit(&code, static_cast<int>(left > kOverallDeadlineMs ? 0 : left))
                  ? std::to_string(code)
                  : "none");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_out = std::fopen(argv[1], "wb");  // "\n" line ends, as the script reads them
  if (!g_out) return 2;
  const bool drags = argc > 2 && std::string(argv[2]) == "drags";
  const std::string temp = automation::unique_temp_folder("xdisplay");
  const int code = run(drags, temp);
  put("end", "yes");
  std::fclose(g_out);
  return code;
}
