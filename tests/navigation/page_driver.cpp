// page_driver <page> <program folder> <database folder>
// Brings the wizard window (any process, same desktop) from page 0 to <page>
// for screenshots: Next as often as needed, the two folder boxes filled in on
// pages 2 and 3, no shortcut ticked on page 4, and on pages 5 and 6 waiting
// until the installation step is done. Prints "page N" or what went wrong.
//
// page_driver walk <program folder> <database folder> <signal folder>
// The release kit's installation through every page: as above, but the
// shortcuts keep the wizard's defaults and Finish (the third button) is
// pressed on page 7. On each page it prints "page N" and waits (up to 10
// minutes) for the file <signal folder>\shotN, which the kit makes once it
// has photographed the page. Prints "page5_ms M", the milliseconds from Next
// on page 4 until the copying has finished (polled every 20 ms), and
// "finished" after Finish.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation.h"
#include "wizard/control_ids.h"

namespace {

HWND g_window = nullptr;

BOOL CALLBACK find_child(HWND hwnd, LPARAM lp) {
  auto* want = reinterpret_cast<std::pair<int, HWND>*>(lp);
  if (GetDlgCtrlID(hwnd) == want->first) {
    want->second = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND control(int id) {
  std::pair<int, HWND> want{id, nullptr};
  EnumChildWindows(g_window, find_child, reinterpret_cast<LPARAM>(&want));
  return want.second;
}

// Blocks until the interface thread has handled everything before it.
bool settle(int timeout_ms) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(g_window, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &result) != 0;
}

void click(int id) { PostMessageW(control(id), BM_CLICK, 0, 0); }

void type(int id, const std::string& gbk) {
  HWND box = control(id);
  std::wstring wide = automation::widen(gbk);
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool wait_for(bool (*cond)(), int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 100) {
    if (cond()) return true;
    Sleep(100);
  }
  return cond();
}

bool wait_for_file(const std::string& path, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

bool copying_done() {
  return SendMessageW(control(wizard::ids::kCopyList), LB_GETCOUNT, 0, 0) > 0 &&
         IsWindowEnabled(control(wizard::ids::kNextButton));
}

int walk(const char* program, const char* database, const std::string& signals) {
  for (int now = 0; now < 8; ++now) {
    settle(180000);
    std::printf("page %d\n", now);
    std::fflush(stdout);
    if (!wait_for_file(signals + "\\shot" + std::to_string(now), 600000)) {
      std::printf("no signal for page %d\n", now);
      return 1;
    }
    if (now == 2) type(wizard::ids::kProgramFolderEdit, program);
    if (now == 3) type(wizard::ids::kDatabaseFolderEdit, database);
    const DWORD clicked = GetTickCount();
    if (now == 7) {
      click(wizard::ids::kExitButton);  // Finish
      break;
    }
    click(wizard::ids::kNextButton);
    settle(180000);
    if (now == 4) {
      for (int waited = 0; !copying_done(); waited += 20) {
        if (waited > 600000) {
          std::printf("the installation did not finish\n");
          return 1;
        }
        Sleep(20);
      }
      std::printf("page5_ms %lu\n", static_cast<unsigned long>(GetTickCount() - clicked));
      std::fflush(stdout);
    }
  }
  std::printf("finished\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "walk") {
    const std::wstring title = automation::widen("OrvanePelmora安装程序");
    for (int i = 0; i < 3000 && !(g_window && IsWindowVisible(g_window)); ++i) {
      g_window = FindWindowW(nullptr, title.c_str());
      if (!(g_window && IsWindowVisible(g_window))) Sleep(20);
    }
    if (!g_window) {
      std::printf("no wizard window\n");
      return 1;
    }
    return walk(argv[2], argv[3], argv[4]);
  }
  if (argc < 4) {
    std::printf("usage: page_driver <page> <program folder> <database folder>\n");
    return 2;
  }
  const int page = std::atoi(argv[1]);
  const std::wstring title = automation::widen("OrvanePelmora安装程序");
  for (int i = 0; i < 500 && !(g_window && IsWindowVisible(g_window)); ++i) {
    g_window = FindWindowW(nullptr, title.c_str());
    if (!(g_window && IsWindowVisible(g_window))) Sleep(20);
  }
  if (!g_window) {
    std::printf("no wizard window\n");
    return 1;
  }
  for (int now = 0; now < page; ++now) {
    if (now == 2) type(wizard::ids::kProgramFolderEdit, argv[2]);
    if (now == 3) type(wizard::ids::kDatabaseFolderEdit, argv[3]);
    if (now == 4) {
      for (int id : {wizard::ids::kDesktopShortcutCheck, wizard::ids::kProgramsMenuCheck, wizard::ids::kStartMenuCheck})
        if (SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED) SendMessageW(control(id), BM_CLICK, 0, 0);
    }
    click(wizard::ids::kNextButton);
    settle(180000);
    if (now == 4) {
      // Page 5: the worker's list fills; Next returns when it has finished.
      static auto copied = [] {
        return SendMessageW(control(wizard::ids::kCopyList), LB_GETCOUNT, 0, 0) > 0 &&
               IsWindowEnabled(control(wizard::ids::kNextButton));
      };
      if (!wait_for([] { return copied(); }, 180000)) {
        std::printf("the installation did not finish\n");
        return 1;
      }
    }
  }
  settle(180000);
  std::printf("page %d\n", page);
  return 0;
}
