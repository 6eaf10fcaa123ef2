#pragma once
// Drives the real setup program through its pages for the navigation tests:
// each test gets its own folder (the setup's TEMP/TMP and current folder, and
// the parent of every install folder it types), removed afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation.h"
#include "file_checks.h"
#include "install/one_at_a_time.h"
#include "wizard/control_ids.h"

namespace nav_test {

constexpr const char* kWindowTitle = "OrvanePelmora安装程序";

// A control that lies on each page and is visible only while that page shows.
constexpr int kPageMarker[8] = {wizard::ids::kWelcomeLabel,       wizard::ids::kLicenceEdit,   wizard::ids::kProgramFolderEdit,
                                wizard::ids::kDatabaseFolderEdit, wizard::ids::kDesktopShortcutCheck, wizard::ids::kCopyList,
                                wizard::ids::kRegisterList,       wizard::ids::kFinishText};

// Polls cond every 50 ms; true as soon as it holds, false after timeout_ms.
inline bool wait_until(const std::function<bool()>& cond, int timeout_ms = 30000) {
  DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (static_cast<int>(GetTickCount() - start) >= timeout_ms) return false;
    Sleep(50);
  }
}

class WizardDriver {
 public:
  explicit WizardDriver(const std::string& tag) : dir_(automation::unique_temp_folder(tag)) {}
  ~WizardDriver() {
    if (setup_.running()) {
      TerminateProcess(setup_.process(), 255);
      WaitForSingleObject(setup_.process(), 5000);
    }
    remove_tree(dir_);
  }

  // This test's folder, ending with a backslash.
  const std::string& dir() const { return dir_; }
  automation::SetupProcess& setup() { return setup_; }

  // Starts the setup with TEMP, TMP and its current folder set to dir() (or
  // temp_folder when given) and waits for its window.
  bool start(const std::string& temp_folder = "") {
    const std::string temp = temp_folder.empty() ? dir_ : temp_folder;
    return start_program(automation::setup_exe_path(), {{"TEMP", temp}, {"TMP", temp}}, dir_);
  }

  // Starts exe (a setup program) with these environment overrides and current
  // folder and waits for its wizard window.
  // A program of the test before may still hold the one-at-a-time claim for
  // a moment (an uninstaller's copy outlives its first process): the setup
  // would then refuse with its box instead of the window, so wait for the
  // claim to be free first.
  bool start_program(const std::string& exe, const std::vector<std::pair<std::string, std::string>>& env,
                     const std::string& current_folder, const std::string& arguments = "") {
    EXPECT_TRUE(wait_until([] {
      HANDLE claim = OpenMutexA(SYNCHRONIZE, FALSE, install::kClaimMutex);
      if (claim) CloseHandle(claim);
      return claim == nullptr;
    }, 30000)) << "another setup or uninstaller holds the claim";
    return setup_.start(exe, env, current_folder, arguments) && setup_.wait_for_window(kWindowTitle) != nullptr;
  }

  // The page whose marker control is visible; -1 when none or several are.
  int shown_page() const {
    int shown = -1;
    for (int page = 0; page < 8; ++page) {
      if (!setup_.visible(kPageMarker[page])) continue;
      if (shown != -1) return -1;
      shown = page;
    }
    return shown;
  }

  std::string text(int id) const { return setup_.text(id); }
  bool type(int id, const std::string& text) { return setup_.type_text(id, text); }

  // Presses Next / Back and waits for its handler (not for pages that show a
  // message box or run long).
  bool next() { return setup_.click(wizard::ids::kNextButton); }
  bool back() { return setup_.click(wizard::ids::kBackButton); }

  // Next from page 0 until `page` is shown (page 0 to 4).
  bool next_to(int page) {
    while (shown_page() < page)
      if (!next()) return false;
    return shown_page() == page;
  }

  // Presses Next without waiting for its handler: for page 4 -> 5, whose
  // checks or worker may show a message box.
  bool post_next() { return setup_.post_click(wizard::ids::kNextButton); }

  // Waits for a message box of the setup and fills *box.
  bool wait_for_box(automation::MessageBoxInfo* box) { return setup_.wait_for_message_box(box, 60000); }

  // Unticks the three shortcut boxes of page 4 so no run touches the shared
  // desktop or start menu.
  void untick_shortcuts() {
    for (int id : {wizard::ids::kDesktopShortcutCheck, wizard::ids::kProgramsMenuCheck, wizard::ids::kStartMenuCheck})
      if (setup_.checked(id) == 1) setup_.click(id);
  }

  static void remove_tree(const std::string& folder) {
    if (folder.size() < 4) return;
    remove_wide_tree(automation::widen(folder));
  }

  // The same in UTF-16 (names converted by code page 936, whatever the
  // test's own code page): a final '\\' is a separator here, never the
  // second byte of a character.
  static void remove_wide_tree(std::wstring f) {
    if (f.empty()) return;
    if (f.back() != L'\\') f += L'\\';
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((f + L"*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_wide_tree(f + name);
        } else {
          SetFileAttributesW((f + name).c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW((f + name).c_str());
        }
      } while (FindNextFileW(h, &data));
      FindClose(h);
    }
    RemoveDirectoryW(f.c_str());
  }

 private:
  std::string dir_;
  automation::SetupProcess setup_;
};

using file_checks::is_file;
using file_checks::is_folder;
using file_checks::read_file;

}  // namespace nav_test
