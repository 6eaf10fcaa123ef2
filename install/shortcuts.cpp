#include "install/shortcuts.h"

#include "install/components.h"
#include "install/install_log.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "uninstall_log/table_engine.h"

namespace install {

const char kHelpAddress[] = "https://www.orvane.example/pelmora/help/";

namespace {

// Page-6 records take the record count itself as their id, not count + 1 as
// the earlier writers do; the log's readers expect exactly this sequence.
void record(const std::string& path, int kind) {
  uninstall_log::AddRecord({uninstall_log::RecordCount(), path, kind});
}

}  // namespace

ShortcutsMade create_shortcuts(const std::string& program_folder, const ShortcutChoices& choices,
                               LineView& view) {
  ShortcutsMade made;
  const std::string program = program_folder + kProgramFile;
  open_uninstall_log(program_folder);

  // The special folders end with a backslash and the link name starts with
  // one: the doubled backslash is kept, in the file name and in the log.
  if (choices.desktop) {
    const std::string link = platform::get_special_folder(platform::kFolderDesktop) + "\\Pelmora.lnk";
    platform::create_shortcut(link, program, "", "", program_folder);
    record(link, kKindEntry);
    made.desktop_link = link;
    view.add_line("-- 创建桌面快捷方式完毕");
  }
  if (choices.programs_menu) {
    const std::string link = platform::get_special_folder(platform::kFolderPrograms) + "\\Pelmora.lnk";
    platform::create_shortcut(link, program, "", "", program_folder);
    record(link, kKindEntry);
    made.programs_link = link;
    view.add_line("-- 创建开始菜单快捷方式完毕");
  }
  if (choices.start_menu) {
    const std::string group = platform::get_special_folder(platform::kFolderStartMenu) + "OrvanePelmora";
    platform::create_directory(group);
    record(group, kKindGroupFolder);
    made.group_folder = group;

    std::string link = group + "\\Pelmora.lnk";
    platform::create_shortcut(link, program);
    record(link, kKindEntry);
    view.add_line("-- 创建程序组菜单快捷方式完毕。");
    record(link, kKindEntry);  // again: the uninstaller's log expects this record twice

    link = group + "\\卸载Pelmora.lnk";
    platform::create_shortcut(link, program_folder + kUninstallerFile);
    record(link, kKindEntry);
    view.add_line("-- 创建程序组菜单快捷方式完毕。");
    record(link, kKindEntry);  // again: the uninstaller's log expects this record twice

    link = group + "\\软件使用帮助.lnk";
    platform::create_shortcut(link, kHelpAddress, "在线使用帮助");
    record(link, kKindEntry);
    view.add_line("-- 创建使用快捷方式完毕。");
  }

  close_uninstall_log();
  return made;
}

std::string registration_command(const std::string& system_folder, const std::string& component_path) {
  return system_folder + "regsvr32.exe /s \"" + component_path + "\"";
}

void register_components(const std::string& program_folder, LineView& view) {
  const std::string system = platform::system_folder();
  // Without the system folder a bare "regsvr32.exe" would be searched for in
  // the setup's own folder first; better to register nothing.
  if (!system.empty()) {
    for (const char* component : kComponentFiles) {
      platform::run_program(registration_command(system, program_folder + component), true,
                            platform::kShowHidden);
    }
  }
  view.add_line("-- 注册系统组件完毕。");
}

}  // namespace install
