#include "wizard/navigation.h"

#include "install/folder_checks.h"
#include "install/install_log.h"
#include "install/install_run.h"
#include "install/programs_in_use.h"
#include "install/unpack.h"
#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"
#include "wizard/folder_pages.h"
#include "wizard/globals.h"
#include "wizard/install_pages.h"
#include "wizard/installation.h"
#include "wizard/page_table.h"
#include "wizard/run_log.h"
#include "wizard/setup_check.h"

namespace wizard {

namespace {

// Page 4, before its row: the folders as typed, whichever page last set them
// (an 8.3 alias in its long form). With an installation on the machine they
// must be its folders: another one is refused with a box naming the installed
// folder, and the page that holds it is entered again; false then.
bool capture_folders() {
  const std::string program = platform::ui::get_text(ids::kProgramFolderEdit);
  const std::string database = platform::ui::get_text(ids::kDatabaseFolderEdit);
  if (!Installed().found) {
    AppFolder = typed_folder(program);
    DataFolder = typed_folder(database);
    return true;
  }
  const FolderDecision folders = decide_folders(Installed(), program, database, kDefaultProgramFolder);
  if (folders.refusals.empty()) {
    AppFolder = folders.program_folder;
    DataFolder = folders.database_folder;
    return true;
  }
  std::string text;
  for (const std::string& refusal : folders.refusals) text += (text.empty() ? "" : "\r\n\r\n") + refusal;
  for (const std::string& refusal : folders.refusals) g_run_log.line(refusal);
  platform::ui::message_box(text, platform::ui::kMbIconExclamation, "向导提示！");
  CurrentPage = folders.program_refused ? 2 : 3;
  ShowCurrentPage();
  return false;
}

// A line of an earlier run's undo for the /LOG= file.
void log_line(const std::string& text) { g_run_log.line(text); }

// Page 5, after the folder checks: no program may run from the folders the
// unpacking writes into. The box names them (Retry looks again); Cancel goes
// back to page 4, nothing unpacked and no log made. True when none runs.
bool programs_closed() {
  for (;;) {
    const std::vector<std::string> running = install::programs_in_folders(AppFolder, DataFolder);
    if (running.empty()) return true;
    for (const std::string& program : running) g_run_log.line(install::program_running_line(program));
    if (platform::ui::message_box(install::programs_running_text(running),
                                  platform::ui::kMbRetryCancel | platform::ui::kMbIconExclamation,
                                  "向导提示！") != platform::ui::kAnswerRetry) {
      CurrentPage = 4;
      return false;
    }
  }
}

// Page 5, before its row. A folder that cannot be made is reported (OK
// button, no icon, the toolkit's default title) and its page is entered
// again; false then, and page 5 goes no further.
bool check_folders_and_create_log() {
  uint32_t os_error = 0;
  std::string warning;
  // A run of the setup or uninstaller cut off earlier is undone first; the
  // folder levels missing now go again if this run is undone.
  install::prepare_run(AppFolder, DataFolder, log_line);
  switch (install::check_folders(AppFolder, DataFolder, &os_error, &warning)) {
    case install::FolderCheck::kUsable:
      if (!warning.empty()) g_run_log.line(warning);
      if (!programs_closed()) break;
      // Without its journal the run could not be undone: it does not start.
      if (!install::begin_run(AppFolder, DataFolder, &os_error)) {
        g_run_log.line(failure_line(install::kProgramCopyFailed, os_error));
        platform::ui::message_box(install::kProgramCopyFailed, platform::ui::kMbIconHand, "安装错误提示！");
        CurrentPage = 4;
        break;
      }
      return true;
    case install::FolderCheck::kProgramFolderNotMade:
      g_run_log.line(failure_line(std::string(install::kProgramFolderRefused) + " " + AppFolder, os_error));
      platform::ui::message_box(install::kProgramFolderRefused, platform::ui::kMbOk, nullptr);
      CurrentPage = 2;
      break;
    case install::FolderCheck::kDatabaseFolderNotMade:
      g_run_log.line(failure_line(std::string(install::kDatabaseFolderRefused) + " " + DataFolder, os_error));
      platform::ui::message_box(install::kDatabaseFolderRefused, platform::ui::kMbOk, nullptr);
      CurrentPage = 3;
      break;
  }
  ShowCurrentPage();
  return false;
}

}  // namespace

void ShowCurrentPage() {
  const int32_t page = CurrentPage;
  // Page 5 makes the folders, the log and the work folder: not before the
  // start-up check has passed (a damaged file ends the program here).
  if (page == 5) AwaitSetupCheck();
  platform::ui::set_current_page(ids::kPageContainer, page);
  if (page == 4 && !capture_folders()) return;
  if (page == 5 && !check_folders_and_create_log()) return;
  WritePageRow(page);
  switch (page) {
    case 2: EnterProgramFolderPage(); break;
    case 3: EnterDatabaseFolderPage(); break;
    // Next stays disabled on page 5: the worker's finished notice enables it,
    // so page 6 never overlaps the worker's use of the log.
    case 5: StartInstallWorker(); break;
    case 6: EnterComponentsPage(); break;
    default: break;
  }
}

void GoToPage(int32_t flag1, int32_t flag2) {
  if (flag2 == 0) flag1 = 0;
  // A folder typed on page 2 or 3 is a folder: it gets its final backslash
  // before page 3's default or page 4's capture reads it.
  LeaveFolderPage(CurrentPage);
  CurrentPage += flag1 != 0 ? 1 : -1;
  if (CurrentPage < 0) CurrentPage = 0;
  ShowCurrentPage();
}

void NextPressed() { GoToPage(kStepForward, kFollowDirection); }

void BackPressed() { GoToPage(kStepBack, kForceStepBack); }

}  // namespace wizard
