#include "wizard/install_pages.h"

#include "install/finish.h"
#include "install/shortcuts.h"
#include "install/unpack.h"
#include "platform/process.h"
#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"
#include "wizard/globals.h"

namespace wizard {

namespace {

// Appends a line to a list box and keeps the newest line in view.
void add_list_line(int list, const std::string& text) {
  ui::list_set_top(list, ui::list_add(list, text));
}

// Page 5's list and bar. The worker calls these from its own thread; the
// toolkit carries each one out on the interface thread.
class CopyPageView : public install::UnpackView {
 public:
  void add_line(const std::string& text) override { add_list_line(ids::kCopyList, text); }
  void set_progress_range(int minimum, int maximum) override {
    ui::set_progress_minimum(ids::kCopyProgress, minimum);
    ui::set_progress_maximum(ids::kCopyProgress, maximum);
  }
  void set_progress(int position) override { ui::set_progress_position(ids::kCopyProgress, position); }
};

// Page 6's list.
class ComponentsPageView : public install::LineView {
 public:
  void add_line(const std::string& text) override { add_list_line(ids::kRegisterList, text); }
};

// The worker thread: unpack both archives, then tell the window. A failure
// shows its message from this thread and ends the whole process; nothing is
// rolled back.
void InstallWorker() {
  CopyPageView view;
  const std::string failure = install::unpack_payloads({WorkFolder, AppFolder, DataFolder}, view);
  if (!failure.empty()) {
    CurrentPage = 4;  // outside 5..6, so nothing refuses the end
    ui::message_box(failure, ui::kMbIconHand, "安装错误提示！");
    ui::end_program(kInstallFailedExitCode);
  }
  platform::close_thread_handle(WorkerThreadHandle);
  ui::post_notice(kWorkerFinishedNotice);
}

bool installation_in_progress() { return CurrentPage >= 5 && CurrentPage <= 6; }

void refuse_to_close() {
  ui::message_box("对不起，安装向导正在安装过程中，安装向导无法关闭。", ui::kMbIconExclamation, "向导提示！");
}

}  // namespace

void StartInstallWorker() { platform::start_thread(InstallWorker, &WorkerThreadHandle); }

void WorkerNotice(int code) {
  if (code == kWorkerFinishedNotice) ui::set_disabled(ids::kNextButton, 0);
}

void EnterComponentsPage() {
  ComponentsPageView view;
  const install::ShortcutChoices choices{ui::get_checked(ids::kDesktopShortcutCheck) == 1,
                                         ui::get_checked(ids::kProgramsMenuCheck) == 1,
                                         ui::get_checked(ids::kStartMenuCheck) == 1};
  install::create_shortcuts(AppFolder, choices, view);
  install::register_components(AppFolder, view);
  ui::set_disabled(ids::kBackButton, 1);
}

void ExitPressed() {
  if (installation_in_progress()) {
    refuse_to_close();
    return;
  }
  if (CurrentPage >= 7) install::install_driver_and_clean_up(WorkFolder);
  ui::destroy_window();
  ui::end_program(0);
}

bool CloseRequested() {
  if (installation_in_progress()) {
    refuse_to_close();
    return false;
  }
  return true;
}

}  // namespace wizard
