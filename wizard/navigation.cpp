#include "wizard/navigation.h"

#include "install/install_log.h"
#include "install/make_folder_path.h"
#include "platform/files.h"
#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"
#include "wizard/folder_pages.h"
#include "wizard/globals.h"
#include "wizard/install_pages.h"
#include "wizard/page_table.h"

namespace wizard {

namespace {

constexpr const char* kBadProgramFolder = "对不起，您指定的程序安装路径不正确，请重新选择！";
constexpr const char* kBadDatabaseFolder = "对不起，您指定的MySQL数据库安装路径不正确，请重新选择！";

// An existing folder, or one MakeFolderPath could make.
bool folder_usable(const std::string& folder) {
  return platform::folder_exists(folder) || install::MakeFolderPath(folder);
}

// Page 4, before its row: the folders as typed, whichever page last set them.
void capture_folders() {
  AppFolder = ui::get_text(ids::kProgramFolderEdit);
  DataFolder = ui::get_text(ids::kDatabaseFolderEdit);
}

// Page 5, before its row. A folder that cannot be made is reported (OK
// button, no icon, the toolkit's default title) and its page is entered
// again; false then, and page 5 goes no further.
bool check_folders_and_create_log() {
  if (!folder_usable(AppFolder)) {
    ui::message_box(kBadProgramFolder, ui::kMbOk, nullptr);
    CurrentPage = 2;
    ShowCurrentPage();
    return false;
  }
  if (!folder_usable(DataFolder)) {
    ui::message_box(kBadDatabaseFolder, ui::kMbOk, nullptr);
    CurrentPage = 3;
    ShowCurrentPage();
    return false;
  }
  install::create_uninstall_log(AppFolder);
  return true;
}

}  // namespace

void ShowCurrentPage() {
  const int32_t page = CurrentPage;
  ui::set_current_page(ids::kPageContainer, page);
  if (page == 4) capture_folders();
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
  CurrentPage += flag1 != 0 ? 1 : -1;
  if (CurrentPage < 0) CurrentPage = 0;
  ShowCurrentPage();
}

void NextPressed() { GoToPage(kStepForward, kFollowDirection); }

void BackPressed() { GoToPage(kStepBack, kForceStepBack); }

}  // namespace wizard
