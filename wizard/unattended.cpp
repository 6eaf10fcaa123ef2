#include "wizard/unattended.h"

#include <string>
#include <vector>

#include "install/entry_removal.h"
#include "install/finish.h"
#include "install/folder_checks.h"
#include "install/install_log.h"
#include "install/install_run.h"
#include "install/programs_in_use.h"
#include "install/shortcut_places.h"
#include "install/uninstall_entry.h"
#include "install/unpack.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/shell.h"
#include "wizard/exit_codes.h"
#include "wizard/folder_pages.h"
#include "wizard/globals.h"
#include "wizard/installation.h"
#include "wizard/run_log.h"
#include "wizard/work_folder.h"

namespace wizard {

namespace {

// The lists of pages 5 and 6, written to the log instead; the progress bar
// has no counterpart.
class LogView : public install::UnpackView, public install::LineView {
 public:
  void add_line(const std::string& text) override { g_run_log.line(text); }
  void set_progress_range(int, int) override {}
  void set_progress(int) override {}
  void note_failure(const std::string& what, uint32_t os_error) override { failure(what, os_error); }
  void note(const std::string& text) override { g_run_log.line(text); }
  void failure(const std::string& what, uint32_t os_error) { g_run_log.line(failure_line(what, os_error)); }
};

const char* yes_no(bool value) { return value ? "是" : "否"; }

std::string shortcut_list(const install::ShortcutChoices& c) {
  std::string list;
  for (auto [on, name] : {std::pair<bool, const char*>{c.desktop, "desktop"},
                          {c.programs_menu, "programs"},
                          {c.start_menu, "startmenu"}}) {
    if (!on) continue;
    if (!list.empty()) list += ",";
    list += name;
  }
  return list.empty() ? "none" : list;
}

// A line of the run's undo for the log.
void log_line(const std::string& text) { g_run_log.line(text); }

int finish(int code) {
  log_exit_code(code);
  return code;
}

}  // namespace

int installed_exit_code(const install::DriverOutcome& driver, bool whole) {
  if (!driver.succeeded()) return kExitDriverFailed;
  if (!whole) return kExitInstalledIncomplete;
  return driver.restart_needed() ? kExitRestartNeeded : kExitInstalled;
}

std::string unattended_program_folder(const SetupOptions& options) {
  return options.program_folder.empty() ? std::string(kDefaultProgramFolder) : options.program_folder;
}

std::string unattended_database_folder(const SetupOptions& options) {
  return options.database_folder.empty() ? unattended_program_folder(options) + kDatabaseSubfolder
                                         : options.database_folder;
}

install::ShortcutChoices unattended_shortcuts(const SetupOptions& options) {
  install::ShortcutChoices choices =
      options.shortcuts_given ? options.shortcuts : install::ShortcutChoices{true, true, true};
  choices.all_users = options.all_users;
  return choices;
}

int run_unattended(const SetupOptions& options, const std::string& arguments) {
  if (!start_run_log(options.log_file, "无人值守安装", arguments)) return finish(kExitBadCommandLine);

  // As StartUp does: the work folder's name; as page 4 does: the folders.
  WorkFolderKey = kWorkFolderKey;
  WorkFolder = derive_work_folder();
  // The installation already there decides the folders; /D= or /DATA=
  // naming others, or an older setup over a newer installation, end the run
  // here with nothing touched.
  const FolderDecision folders =
      decide_folders(Installed(), options.program_folder, options.database_folder, kDefaultProgramFolder);
  AppFolder = folders.program_folder;
  DataFolder = folders.database_folder;
  install::ShortcutChoices shortcuts = unattended_shortcuts(options);
  // Run as SYSTEM, or by an account not signed in at the desktop: the
  // all-users folders, which the desktop's user sees.
  shortcuts.all_users = install::all_users_for_this_run(shortcuts.all_users);
  g_run_log.line("程序文件夹：" + AppFolder + "；数据库文件夹：" + DataFolder + "；快捷方式：" + shortcut_list(shortcuts) +
           "；所有用户：" + yes_no(shortcuts.all_users) + "；临时文件夹：" + WorkFolder);
  std::vector<std::string> refusals = folders.refusals;
  if (const std::string version = version_refusal(Installed(), options.allow_downgrade); !version.empty())
    refusals.insert(refusals.begin(), version + "（降级安装须加 /ALLOWDOWNGRADE）");
  if (!refusals.empty()) {
    if (!options.program_folder.empty()) g_run_log.line("/D=" + options.program_folder);
    if (!options.database_folder.empty()) g_run_log.line("/DATA=" + options.database_folder);
    for (const std::string& refusal : refusals) g_run_log.line(refusal);
    g_run_log.line("没有更改任何文件");
    return finish(kExitOtherInstallation);
  }
  // The shortcuts are Shell objects, as on the wizard's interface thread.
  platform::initialize_com();

  LogView view;
  // Page 5: the folder checks, no program running from the folders, and the
  // log's first record.
  uint32_t os_error = 0;
  std::string warning;
  const install::RunNote note = log_line;
  // A run cut off earlier is undone first.
  install::prepare_run(AppFolder, DataFolder, note);
  switch (install::check_folders(AppFolder, DataFolder, &os_error, &warning)) {
    case install::FolderCheck::kUsable:
      if (!warning.empty()) g_run_log.line(warning);
      break;
    case install::FolderCheck::kProgramFolderNotMade:
      view.failure(std::string(install::kProgramFolderRefused) + " " + AppFolder, os_error);
      return finish(kExitFolderNotMade);
    case install::FolderCheck::kDatabaseFolderNotMade:
      view.failure(std::string(install::kDatabaseFolderRefused) + " " + DataFolder, os_error);
      return finish(kExitFolderNotMade);
  }
  const std::vector<std::string> running = install::programs_in_folders(AppFolder, DataFolder);
  if (!running.empty()) {
    for (const std::string& program : running) g_run_log.line(install::program_running_line(program));
    g_run_log.line("程序正在从安装目录中运行，没有更改任何文件");
    return finish(kExitProgramsRunning);
  }
  // The run's journal and new log; without them it could not be undone.
  if (!install::begin_run(AppFolder, DataFolder, &os_error)) {
    view.failure(std::string(install::kProgramCopyFailed) + " " + AppFolder, os_error);
    return finish(kExitInstallStopped);
  }

  // The work folder this run makes and owns (a name taken since the draw is
  // drawn again); only it is deleted afterwards.
  const std::string work = create_work_folder(WorkFolder);
  if (work.empty()) {
    view.failure(std::string(install::kProgramCopyFailed) + " " + WorkFolder, platform::last_os_error());
    install::undo_run(note);
    return finish(kExitInstallStopped);
  }
  WorkFolder = work;
  WorkFolderCreated = true;

  // The install worker's part, on this thread.
  const std::string failure = install::unpack_payloads({WorkFolder, AppFolder, DataFolder}, view, &os_error);
  if (!failure.empty()) {
    view.failure(failure, os_error);
    // The run is undone, as in the wizard, and the archive copies go.
    install::undo_run(note);
    install::remove_folder_tree(WorkFolder);
    return finish(kExitInstallStopped);
  }

  // Page 6: the shortcuts with their records, then the components.
  // What page 6 could not do, named again before the exit code: the files
  // are all there, but the installation is not whole.
  std::vector<std::string> missing;
  bool shortcuts_made = true;
  const install::ShortcutsMade made = install::create_shortcuts(AppFolder, shortcuts, view, &shortcuts_made);
  if (!shortcuts_made) missing.push_back("快捷方式");
  if (!install::register_components(AppFolder, view)) missing.push_back("组件注册");
  // Last of page 6, as there: the new log in place, then the entry, so
  // Windows lists the program once it is complete. A log that cannot be put
  // in place undoes the run.
  switch (install::complete_run(AppFolder, DataFolder, made, note, &os_error)) {
    case install::RunEnd::kComplete: break;
    case install::RunEnd::kUndone:
      view.failure(install::kProgramUnpackFailed, os_error);
      install::remove_folder_tree(WorkFolder);
      return finish(kExitInstallStopped);
    case install::RunEnd::kEntryNotWritten:
      view.failure(std::string("无法写入已安装程序列表中的记录 HKLM\\") + install::kUninstallKey, os_error);
      missing.push_back("已安装程序列表中的记录");
      break;
  }

  // Page 7's finish: the driver package, then the work folder's removal.
  const install::DriverOutcome driver = install::install_driver_and_clean_up(WorkFolder);
  if (!driver.written) view.failure("无法写入驱动程序包 " + WorkFolder + "OBDCE.msi", driver.os_error);
  if (driver.timed_out) {
    view.failure("msiexec 超时未结束，已被结束", 1460);
  } else if (driver.started) {
    g_run_log.line(driver_exit_line(driver.exit_code));
  } else {
    view.failure("无法启动 msiexec", driver.os_error);
  }
  if (driver.succeeded() && driver.restart_needed()) g_run_log.line(install::kRestartNeededText);
  if (driver.succeeded() && !missing.empty()) {
    std::string list;
    for (const std::string& what : missing) list += (list.empty() ? "" : "、") + what;
    g_run_log.line("文件已全部安装，但以下部分未完成（见上面的失败记录）：" + list);
  }
  return finish(installed_exit_code(driver, missing.empty()));
}

void log_unattended_refusal(const SetupOptions& options, const std::string& arguments, const std::string& reason,
                            int code) {
  start_run_log(options.log_file, "无人值守安装", arguments);
  g_run_log.line(failure_line(reason, 0));
  finish(code);
}

void log_help(const SetupOptions& options) {
  if (options.log_file.empty()) return;
  platform::TextLog log;
  if (!log.open(options.log_file)) return;
  std::string text = kHelpText;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    log.line(text.substr(start, end - start));
  log.line(text.substr(start));
}

}  // namespace wizard
