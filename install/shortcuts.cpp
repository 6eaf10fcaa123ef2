#include "install/shortcuts.h"

#include "install/components.h"
#include "install/install_log.h"
#include "install/shortcut_places.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/windows_version.h"
#include "platform/os_error.h"
#include "uninstall_log/table_engine.h"

namespace install {

const char kHelpAddress[] = "https://www.orvane.example/pelmora/help/";

namespace {

// Page-6 records take the record count itself as their id, not count + 1 as
// the earlier writers do; the log's readers expect exactly this sequence.
void record(const std::string& path, int kind) {
  uninstall_log::AddRecord({uninstall_log::RecordCount(), path, kind});
}

// create_shortcut, its failure noted with the link's path.
// False when it was not.
bool make_link(LineView& view, const std::string& link, const std::string& target,
               const std::string& description = std::string(), const std::string& working_folder = std::string()) {
  if (platform::create_shortcut(link, target, description, "", working_folder)) return true;
  view.note_failure("创建快捷方式失败：" + link, platform::last_os_error());
  return false;
}

// The special folder of the given kind, or "" when the system names none (a
// desktop that does not exist under SYSTEM, a redirected one on a share that
// cannot be reached): then that shortcut is not made, nor recorded, and the
// failure is noted naming the folder (an empty name must never become a path
// at the drive's root).
std::string special_folder(LineView& view, int kind, const char* name) {
  const std::string folder = platform::get_special_folder(kind);
  if (folder.empty()) {
    const uint32_t error = platform::last_os_error();
    view.note_failure(std::string("找不到") + name + "文件夹，快捷方式未创建", error);
  }
  return folder;
}

}  // namespace

ShortcutsMade create_shortcuts(const std::string& program_folder, const ShortcutChoices& choices,
                               LineView& view, bool* all_made) {
  ShortcutsMade made;
  bool ok = true;
  const std::string program = program_folder + kProgramFile;
  const bool common = choices.all_users;
  open_uninstall_log(program_folder);

  // The special folders end with a backslash and the link name starts with
  // one: the doubled backslash is kept, in the file name and in the log.
  // One program link in a special folder: made and recorded, its path kept
  // in *made_link; nothing when the folder is not named.
  auto program_link = [&](int kind, const char* folder_name, const char* done_line, std::string* made_link) {
    const std::string folder = special_folder(view, kind, folder_name);
    if (folder.empty()) {
      ok = false;
      return;
    }
    const std::string link = folder + "\\Pelmora.lnk";
    ok = make_link(view, link, program, "", program_folder) && ok;
    record(link, kKindEntry);
    *made_link = link;
    view.add_line(done_line);
  };
  if (choices.desktop)
    program_link(common ? platform::kFolderCommonDesktop : platform::kFolderDesktop, "桌面",
                 "-- 创建桌面快捷方式完毕", &made.desktop_link);
  if (choices.programs_menu)
    program_link(common ? platform::kFolderCommonPrograms : platform::kFolderPrograms, "开始菜单程序",
                 "-- 创建开始菜单快捷方式完毕", &made.programs_link);
  // The group: in the Start menu's own folder on Windows 7, in its Programs
  // folder from Windows 8 on (Start lists nothing else).
  const std::string group_parent =
      choices.start_menu
          ? special_folder(view, group_folder_kind(common, platform::running_windows_version()), "开始菜单")
          : std::string();
  if (choices.start_menu && group_parent.empty()) ok = false;
  if (!group_parent.empty()) {
    const std::string group = group_parent + "OrvanePelmora";
    if (!platform::create_directory(group) && !platform::folder_exists(group)) {
      view.note_failure("创建程序组失败：" + group, platform::last_os_error());
      ok = false;
    }
    record(group, kKindGroupFolder);
    made.group_folder = group;

    std::string link = group + "\\Pelmora.lnk";
    ok = make_link(view, link, program) && ok;
    record(link, kKindEntry);
    view.add_line("-- 创建程序组菜单快捷方式完毕。");
    record(link, kKindEntry);  // again: the uninstaller's log expects this record twice

    link = group + "\\卸载Pelmora.lnk";
    ok = make_link(view, link, program_folder + kUninstallerFile) && ok;
    record(link, kKindEntry);
    view.add_line("-- 创建程序组菜单快捷方式完毕。");
    record(link, kKindEntry);  // again: the uninstaller's log expects this record twice

    link = group + "\\软件使用帮助.lnk";
    ok = make_link(view, link, kHelpAddress, "在线使用帮助") && ok;
    record(link, kKindEntry);
    view.add_line("-- 创建使用快捷方式完毕。");
  }

  close_uninstall_log();
  if (all_made) *all_made = ok;
  return made;
}

std::string registration_command(const std::string& system_folder, const std::string& component_path) {
  return system_folder + "regsvr32.exe /s \"" + component_path + "\"";
}

bool register_components(const std::string& program_folder, LineView& view) {
  const std::string system = platform::system_folder();
  bool all = !system.empty();
  // Without the system folder a bare "regsvr32.exe" would be searched for in
  // the setup's own folder first; better to register nothing.
  if (system.empty()) view.note_failure("找不到系统文件夹，组件未注册", platform::last_os_error());
  if (!system.empty()) {
    for (const char* component : kComponentFiles) {
      // The system folder as its current folder: regsvr32 looks there for
      // the DLLs a component needs, never in the setup's download folder.
      const platform::ChildRun run = platform::run_child(registration_command(system, program_folder + component), system);
      if (!run.started) {
        view.note_failure(std::string("regsvr32 未能启动：") + component, run.os_error);
        all = false;
      } else if (run.timed_out) {
        view.note_failure(std::string("regsvr32 超时未结束，已被结束，组件未注册：") + component, 1460);
        all = false;
      } else {
        view.note(std::string("regsvr32 ") + component + " 退出代码 " + std::to_string(run.exit_code));
        if (run.exit_code != 0) {
          view.note_failure(std::string("组件未注册：") + component, 0);
          all = false;
        }
      }
    }
  }
  view.add_line("-- 注册系统组件完毕。");
  return all;
}

}  // namespace install
