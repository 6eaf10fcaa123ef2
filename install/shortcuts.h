#pragma once
// Page 6: the shortcuts the user ticked on page 4, their uninstall-log records
// and the registration of the program's four COM components. Runs on the
// interface thread; nothing here is checked or shown as a failure.
#include <string>

#include "install/uninstall_entry.h"

namespace install {

// Appends a line to page 6's list and scrolls it into view.
class LineView {
 public:
  virtual ~LineView() = default;
  virtual void add_line(const std::string& text) = 0;
};

// The three check boxes of page 4, as they stood when page 6 was entered.
struct ShortcutChoices {
  bool desktop = false;        // 选择框_桌面快捷方式
  bool programs_menu = false;  // 选择框_程序菜单
  bool start_menu = false;     // 选择框_开始菜单: the program group
};

// The web address the online-help shortcut opens.
extern const char kHelpAddress[];

// Creates the ticked shortcuts and the program group, recording each in the
// uninstall log (id = record count at that moment; kind 1 for the group
// folder, 0 for shortcut files) and listing each step. Returns what it made,
// for the entry in Windows' list of installed programs.
ShortcutsMade create_shortcuts(const std::string& program_folder, const ShortcutChoices& choices,
                      LineView& view);

// The command line that registers one component silently: regsvr32 from the
// system folder, the component's path in double quotes. Run directly, not
// through a shell, so a folder name holding %...% or & reaches regsvr32 as
// typed and no regsvr32 planted next to the setup is ever found first.
std::string registration_command(const std::string& system_folder, const std::string& component_path);

// Registers barcodex.ocx, BarCode.dll, gregn50.dll and ReportX.ocx from the
// program folder, in that order, each waited for, then lists the step.
void register_components(const std::string& program_folder, LineView& view);

}  // namespace install
