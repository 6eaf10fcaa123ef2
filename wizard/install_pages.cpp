#include "wizard/install_pages.h"

#include <atomic>
#include <string>
#include <vector>

#include "install/decoded_ahead.h"
#include "install/finish.h"
#include "install/install_run.h"
#include "install/shortcut_places.h"
#include "install/shortcuts.h"
#include "install/uninstall_entry.h"
#include "install/unpack.h"
#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/ui/toolkit.h"
#include "wizard/command_line.h"
#include "wizard/control_ids.h"
#include "wizard/globals.h"
#include "wizard/incomplete_install.h"
#include "wizard/run_log.h"
#include "wizard/setup_check.h"
#include "wizard/work_folder.h"

namespace wizard {

namespace {

// Appends a line to a list box and keeps the newest line in view.
void add_list_line(int list, const std::string& text) {
  platform::ui::list_set_top(list, platform::ui::list_add(list, text));
}

// Page 5's list and bar. The worker calls these from its own thread for every
// unpacked entry; the writes are posted, so the worker goes on unpacking
// while the interface thread shows them in batches, in order (toolkit.h).
// The failure message and the finished notice come after all of them.
class CopyPageView : public install::UnpackView {
 public:
  void add_line(const std::string& text) override {
    g_run_log.line(text);
    platform::ui::post_list_line(ids::kCopyList, text);
  }
  void set_progress_range(int minimum, int maximum) override {
    platform::ui::post_progress_range(ids::kCopyProgress, minimum, maximum);
  }
  void set_progress(int position) override { platform::ui::post_progress_position(ids::kCopyProgress, position); }
};

// Page 6's list.
class ComponentsPageView : public install::LineView {
 public:
  void add_line(const std::string& text) override {
    g_run_log.line(text);
    add_list_line(ids::kRegisterList, text);
  }
  void note_failure(const std::string& what, uint32_t os_error) override {
    g_run_log.line(failure_line(what, os_error));
  }
  void note(const std::string& text) override { g_run_log.line(text); }
};

// A line of the run's undo for the /LOG= file (a named function: the run
// takes it as its RunNote).
void log_line(const std::string& text) { g_run_log.line(text); }

// Set once a failure has stopped the installation: however the process then
// ends (the message's OK, or Exit or a close while the message is still up),
// it ends with the failure code.
std::atomic<bool> g_installation_failed{false};

// Set when page 6 could not make all it should: the files are there, but the
// run ends with kExitInstalledIncomplete, as the unattended run does.
std::atomic<bool> g_installation_incomplete{false};

// Tells the user why the installation stopped and ends the process; the run
// is undone first (the /LOG= file names what was put back). Runs on whichever
// thread met the failure. os_error is the OS error behind it, for the /LOG=
// file.
[[noreturn]] void fail_installation(const std::string& message, uint32_t os_error) {
  g_installation_failed = true;
  g_run_log.line(failure_line(message, os_error));
  install::undo_run(log_line);
  log_exit_code(kInstallFailedExitCode);
  CurrentPage = 4;  // outside 5..6, so nothing refuses the end
  platform::ui::message_box(message, platform::ui::kMbIconHand, "安装错误提示！");
  platform::ui::end_program(kInstallFailedExitCode);
}

// The program archive decoded ahead (StartDecodingProgram), or nullptr.
// Started on the interface thread before the worker exists and used by the
// worker only after (starting a thread orders the two). Never deleted: the
// process may end while it still decodes.
install::DecodedAhead* g_program_ahead = nullptr;

// The worker thread: unpack both archives, then tell the window.
//
// The worker closes its own thread handle, here and nowhere else. Nothing ever
// waits for the thread (the interface thread must not: the worker's message
// box and its flush of the list and bar wait for it), so the handle is kept
// only to be closed; on a failure the process ends with it still open.
// WorkerThreadHandle is stored before this reads it: the flush below waits for
// the interface thread, which is still inside StartInstallWorker until
// start_thread has stored the handle (the posted lines never wait).
void InstallWorker() {
  CopyPageView view;
  uint32_t os_error = 0;
  const std::string failure =
      install::unpack_payloads({WorkFolder, AppFolder, DataFolder}, view, &os_error, g_program_ahead);
  if (!failure.empty()) fail_installation(failure, os_error);
  platform::ui::flush_posted_writes();
  platform::close_thread_handle(WorkerThreadHandle);
  platform::ui::post_notice(kWorkerFinishedNotice);
}

bool installation_in_progress() { return CurrentPage >= 5 && CurrentPage <= 6; }

void refuse_to_close() {
  platform::ui::message_box("对不起，安装向导正在安装过程中，安装向导无法关闭。", platform::ui::kMbIconExclamation, "向导提示！");
}

}  // namespace

void StartDecodingProgram() {
  if (!g_program_ahead) g_program_ahead = new install::DecodedAhead();
  g_program_ahead->start(install::Payload::ProgramArchive);
}

void StartInstallWorker() {
  // The work folder is made here, before the worker writes into it: a folder
  // of the drawn name that appeared since start-up belongs to someone else,
  // so another name is drawn, and only a folder this run made is ever
  // deleted. Without one the first step could not copy: stop with its message.
  const std::string work = create_work_folder(WorkFolder);
  if (work.empty()) fail_installation(install::kProgramCopyFailed, platform::last_os_error());
  WorkFolder = work;
  WorkFolderCreated = true;
  // Without its thread nothing would ever make Next available again: stop as
  // the first step would have, with its message.
  if (!platform::start_thread(InstallWorker, &WorkerThreadHandle))
    fail_installation(install::kProgramCopyFailed, platform::last_os_error());
  // The window keeps answering while the worker unpacks: it comes first.
  platform::lower_thread_priority(WorkerThreadHandle);
}

int RunExitCode() {
  if (g_installation_failed) return kInstallFailedExitCode;
  return g_installation_incomplete ? kExitInstalledIncomplete : kExitInstalled;
}

void WorkerNotice(int code) {
  if (code == kWorkerFinishedNotice) platform::ui::set_disabled(ids::kNextButton, 0);
}

void EnterComponentsPage() {
  ComponentsPageView view;
  const install::ShortcutChoices choices{platform::ui::get_checked(ids::kDesktopShortcutCheck) == 1,
                                         platform::ui::get_checked(ids::kProgramsMenuCheck) == 1,
                                         platform::ui::get_checked(ids::kStartMenuCheck) == 1,
                                         // the all-users folders also when the desktop is another account's
                                         install::all_users_for_this_run(g_command_line.all_users)};
  // What could not be made is named again in a message and in the log
  // before the exit code, as the unattended run names it.
  std::vector<std::string> missing;
  bool shortcuts_made = true;
  const install::ShortcutsMade made = install::create_shortcuts(AppFolder, choices, view, &shortcuts_made);
  if (!shortcuts_made) missing.push_back("快捷方式");
  if (!install::register_components(AppFolder, view)) missing.push_back("组件注册");
  // Last, so Windows lists the program only once it is complete: the new log
  // in place of the old one, then the entry. A log that cannot be put in
  // place undoes the run.
  uint32_t os_error = 0;
  switch (install::complete_run(AppFolder, DataFolder, made, log_line, &os_error)) {
    case install::RunEnd::kComplete:
      break;
    case install::RunEnd::kUndone:
      fail_installation(install::kProgramUnpackFailed, os_error);
      break;
    case install::RunEnd::kEntryNotWritten:
      view.note_failure(std::string("无法写入已安装程序列表中的记录 HKLM\\") + install::kUninstallKey, os_error);
      missing.push_back("已安装程序列表中的记录");
      break;
  }
  platform::ui::set_disabled(ids::kBackButton, 1);
  if (!missing.empty()) {
    g_installation_incomplete = true;
    g_run_log.line(incomplete_install_line(missing));
    platform::ui::message_box(incomplete_install_message(missing), platform::ui::kMbIconExclamation, "安装错误提示！");
  }
}

void ExitPressed() {
  if (installation_in_progress()) {
    refuse_to_close();
    return;
  }
  // The run's end writes its log: the check's result first (pressed before
  // it ended, on a damaged file the program ends here with its message).
  AwaitSetupCheck();
  if (CurrentPage >= 7 && WorkFolderCreated) {
    // The driver's result is only logged: the wizard's finish is unchecked.
    const install::DriverOutcome driver = install::install_driver_and_clean_up(WorkFolder);
    g_run_log.line(driver.started ? driver_exit_line(driver.exit_code)
                                  : failure_line("无法启动 msiexec", driver.os_error));
    // Page 7 is still up: the restart the package asks for is the shop's
    // to choose (msiexec was told not to restart), so say it here.
    if (driver.restart_needed()) {
      g_run_log.line(install::kRestartNeededText);
      platform::ui::message_box(install::kRestartNeededText, platform::ui::kMbIconExclamation, "向导提示！");
    }
  }
  log_exit_code(RunExitCode());
  platform::ui::destroy_window();
  platform::ui::end_program(RunExitCode());
}

bool CloseRequested() {
  if (installation_in_progress()) {
    refuse_to_close();
    return false;
  }
  return true;
}

}  // namespace wizard
