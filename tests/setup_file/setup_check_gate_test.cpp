// The start-up check's result gates page 4's "开始安装": the wizard's page-5
// entry (folders, uninstall log, work folder) waits for a check that is still
// running, with nothing made meanwhile, and goes on only when the file is
// intact; a damaged file shows its message from the interface thread and ends
// the program with kExitSetupDamaged, nothing made. The check here is held on
// its thread until the wizard waits for it, then released with its verdict:
// no timing decides anything.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "automation.h"
#include "install/folder_checks.h"
#include "platform/ui/toolkit.h"
#include "wizard/exit_codes.h"
#include "wizard/globals.h"
#include "wizard/navigation.h"
#include "wizard/setup_check.h"

namespace {

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder of one test, the same in a death test's child (which runs the
// test again from its start): made by the parent, named to the child through
// the environment it inherits.
std::string shared_folder() {
  char name[MAX_PATH] = {};
  if (GetEnvironmentVariableA("SETUP_CHECK_GATE_FOLDER", name, MAX_PATH) > 0) return name;
  const std::string folder = automation::unique_temp_folder("check_gate");
  SetEnvironmentVariableA("SETUP_CHECK_GATE_FOLDER", folder.c_str());
  return folder;
}

// The held check: runs on the check's thread and returns g_verdict once the
// wizard waits (the wait observer releases it).
HANDLE g_release = nullptr;
bool g_verdict = false;
bool held_check() {
  WaitForSingleObject(g_release, INFINITE);
  return g_verdict;
}

// What the interface thread saw.
std::string g_program_folder;
std::string g_database_folder;
int g_waits = 0;
bool g_made_before_result = false;  // a folder existed when the wizard began to wait
bool g_released = false;
int g_passed = 0;
bool g_passed_before_folders = false;
struct Box {
  std::string title, text;
  bool after_release = false;
};
std::vector<Box> g_boxes;

void on_wait() {
  ++g_waits;
  g_made_before_result = g_made_before_result || exists(g_program_folder) || exists(g_database_folder);
  g_released = true;
  SetEvent(g_release);
}

// Message boxes of this thread, the interface thread: noted and answered OK
// as each one has its texts (its WM_INITDIALOG done).
HHOOK g_hook = nullptr;
LRESULT CALLBACK answer_box(int code, WPARAM wp, LPARAM lp) {
  const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
  if (code == HC_ACTION && m->message == WM_INITDIALOG) {
    char cls[32] = {}, title[256] = {}, text[512] = {};
    GetClassNameA(m->hwnd, cls, sizeof cls);
    if (std::string(cls) == "#32770") {
      GetWindowTextA(m->hwnd, title, sizeof title);
      GetDlgItemTextA(m->hwnd, 0xFFFF, text, sizeof text);
      g_boxes.push_back({title, text, g_released});
      PostMessageA(m->hwnd, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(g_hook, code, wp, lp);
}

// Page 4 with the given folders, the check held with verdict; then
// "开始安装" (Next on page 4).
void press_start_with_held_check(const std::string& program_folder, const std::string& database_folder,
                                 bool verdict) {
  g_program_folder = program_folder;
  g_database_folder = database_folder;
  g_verdict = verdict;
  g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, answer_box, nullptr, GetCurrentThreadId());
  wizard::SetSetupCheckWaitObserver(on_wait);
  wizard::StartSetupCheck(
      [] {
        ++g_passed;
        g_passed_before_folders = !exists(g_program_folder) && !exists(g_database_folder);
      },
      held_check);
  wizard::AppFolder = program_folder;
  wizard::DataFolder = database_folder;
  wizard::CurrentPage = 4;
  wizard::NextPressed();
}

// The damaged run's child tells its parent what it saw as it ends.
void report_at_exit() {
  const bool box_right = g_boxes.size() == 1 && g_boxes[0].title == "安装错误提示！" &&
                         g_boxes[0].text == wizard::kSetupDamagedText && g_boxes[0].after_release;
  std::fprintf(stderr, "waits %d, damage message %s, folders before the result %s, passed %d\n", g_waits,
               box_right ? "shown" : "wrong", g_made_before_result ? "made" : "none", g_passed);
}

TEST(SetupCheckGate, StartWaitsForAnIntactResultBeforeMakingAnything) {
  const std::string folder = shared_folder();
  ASSERT_FALSE(folder.empty());
  // The program folder can be made; the database folder lies under a file, so
  // page 5 stops at it with its message and goes back to page 3: what page 5
  // made by then shows that it ran, and when.
  const std::string blocker = folder + "blocker";
  HANDLE f = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  const std::string program_folder = folder + "app\\";
  press_start_with_held_check(program_folder, blocker + "\\data\\", true);

  EXPECT_EQ(g_waits, 1);  // the check was still held: the start waited for it
  EXPECT_FALSE(g_made_before_result);
  EXPECT_EQ(g_passed, 1);
  EXPECT_TRUE(g_passed_before_folders);
  // After the result page 5 went on: the program folder made, the database
  // folder refused.
  EXPECT_TRUE(exists(program_folder));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, install::kDatabaseFolderRefused);
  EXPECT_TRUE(g_boxes[0].after_release);
  EXPECT_EQ(wizard::CurrentPage, 3);

  // Taken once: a later start does not wait again.
  g_boxes.clear();
  wizard::CurrentPage = 4;
  wizard::NextPressed();
  EXPECT_EQ(g_waits, 1);
  EXPECT_EQ(g_passed, 1);
  UnhookWindowsHookEx(g_hook);
}

TEST(SetupCheckGateDeathTest, ADamagedResultEndsTheStartWithItsMessageAndNothingMade) {
  const std::string folder = shared_folder();
  ASSERT_FALSE(folder.empty());
  const std::string program_folder = folder + "app\\";
  const std::string database_folder = folder + "data\\";
  EXPECT_EXIT(
      {
        platform::ui::register_exit_routine(report_at_exit);
        press_start_with_held_check(program_folder, database_folder, false);
        std::fprintf(stderr, "the start went on\n");
        _exit(50);
      },
      ::testing::ExitedWithCode(wizard::kExitSetupDamaged),
      "^waits 1, damage message shown, folders before the result none, passed 0\n$");
  EXPECT_FALSE(exists(program_folder));
  EXPECT_FALSE(exists(database_folder));
}

}  // namespace
