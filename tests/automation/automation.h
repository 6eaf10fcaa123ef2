#pragma once
// Automation of the real setup program for end-to-end tests: start it, find
// its window and controls by the stable control IDs, read and drive them, and
// catch and answer message boxes. Texts are GBK (code page 936) std::strings;
// reads go through the wide API and are converted, because ANSI messages
// across processes come back as UTF-16 under Wine.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace automation {

// Path of the setup program built by this tree (compile definition).
std::string setup_exe_path();

// A fresh, empty folder under the system temporary folder, unique per call;
// give it to the setup as TEMP/TMP so work folders of tests never collide.
std::string unique_temp_folder(const std::string& tag);

// Names of the entries directly inside folder (no "." / "..").
std::vector<std::string> folder_entries(const std::string& folder);

// Text conversions between GBK and UTF-16.
std::wstring widen(const std::string& gbk);
std::string narrow(const std::wstring& wide);

// A message box of the application: its window, title and text.
struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string title;
  std::string text;
  DWORD thread_id = 0;
};

class SetupProcess {
 public:
  SetupProcess() = default;
  ~SetupProcess();  // terminates the process if it is still running
  SetupProcess(const SetupProcess&) = delete;
  SetupProcess& operator=(const SetupProcess&) = delete;

  // Starts exe with the current environment plus `env` overrides (NAME,
  // value) and the given current folder (empty: inherited). False on failure.
  // arguments follow the quoted program name on the command line as given.
  bool start(const std::string& exe, const std::vector<std::pair<std::string, std::string>>& env = {},
             const std::string& current_folder = "", const std::string& arguments = "");
  // Starts the setup program with TEMP and TMP set to temp_folder.
  bool start_setup(const std::string& temp_folder);

  // The visible top-level window of the process with this GBK title, looked
  // for once; nullptr when there is none now.
  HWND find_window(const std::string& title) const;
  // Waits until a visible top-level window of the process with this GBK
  // title exists; nullptr on timeout.
  HWND wait_for_window(const std::string& title, int timeout_ms = 30000);
  HWND window() const { return window_; }

  // The descendant control of the window with this ID, nullptr when none.
  HWND control(int id) const;
  // Window text of control `id` (WM_GETTEXT).
  std::string text(int id) const;
  std::string window_text(HWND hwnd) const;
  // All items of a list box.
  std::vector<std::string> list_items(int id) const;
  bool visible(int id) const;   // IsWindowVisible (the control and all its parents)
  bool enabled(int id) const;   // IsWindowEnabled
  int checked(int id) const;    // BM_GETCHECK: 1 ticked, 0 not, -1 no control
  // Rectangle of control `id` relative to its parent's client area.
  RECT rect_in_parent(int id) const;

  // Clicks a button and waits for its handler (BM_CLICK sent).
  bool click(int id);
  // Clicks without waiting: for buttons whose handler opens a message box.
  bool post_click(int id);
  // Replaces an edit box's text like typing: select all, replace the
  // selection (the box raises its change notification as on typing).
  bool type_text(int id, const std::string& text);

  // Waits for a message box (dialog class #32770) of the process; looks at
  // least once, also with a timeout of 0.
  bool wait_for_message_box(MessageBoxInfo* info, int timeout_ms = 30000);
  // Presses the box's button `button` (IDOK = 1).
  bool answer(const MessageBoxInfo& box, int button = IDOK);
  // The flags a message box of this process was shown with, as far as they
  // show: its icon (MB_ICONHAND 16, MB_ICONEXCLAMATION 48, ... or 0 for
  // none) plus its buttons (MB_OK 0, MB_OKCANCEL 1, MB_YESNO 4 ...; only
  // MB_OK and MB_OKCANCEL are told apart here, anything else gives -1).
  // The icon is read inside the setup's process by a probe DLL loaded there.
  // -1 when it cannot be read.
  int message_box_flags(const MessageBoxInfo& box) const;
  // Loads `dll` (a Windows path) into the setup's process and runs its
  // export `function` (a thread start routine) there with `arg`; *result
  // gets the routine's exit code. False when any step failed.
  bool run_in_process(const std::string& dll, const char* function, void* arg, DWORD* result) const;
  // True once no message box of the process is shown, waiting up to
  // timeout_ms; false while one still is after that.
  bool wait_for_no_message_box(int timeout_ms = 30000);

  // Waits for the process to end; false on timeout. *exit_code gets its code.
  bool wait_for_exit(DWORD* exit_code, int timeout_ms = 30000);
  bool running() const;
  // True when the process shows any visible top-level window now.
  bool shows_a_window() const;
  DWORD pid() const { return pid_; }
  HANDLE process() const { return process_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HWND window_ = nullptr;
};

}  // namespace automation
