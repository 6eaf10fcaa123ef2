#pragma once
// Page 6: the shortcuts the user ticked on page 4, their uninstall-log records
// and the registration of the program's four COM components. Runs on the
// interface thread; nothing here is checked or shown as a failure.
#include <cstdint>
#include <string>

#include "install/uninstall_entry.h"

namespace install {

// Appends a line to page 6's list and scrolls it into view.
class LineView {
 public:
  virtual ~LineView() = default;
  virtual void add_line(const std::string& text) = 0;
  // A step that failed, for a log; the wizard's list never shows these.
  // os_error is the OS error behind it, 0 when there is none.
  virtual void note_failure(const std::string& /*what*/, uint32_t /*os_error*/) {}
  // A detail for a log (a program's exit code); never shown in the list.
  virtual void note(const std::string& /*text*/) {}
};

// The three check boxes of page 4, as they stood when page 6 was entered.
struct ShortcutChoices {
  bool desktop = false;        // 选择框_桌面快捷方式
  bool programs_menu = false;  // 选择框_程序菜单
  bool start_menu = false;     // 选择框_开始菜单: the program group
  bool all_users = false;      // the all-users folders instead of the user's own
};

// The web address the online-help shortcut opens.
extern const char kHelpAddress[];

// Creates the ticked shortcuts and the program group, recording each in the
// uninstall log (id = record count at that moment; kind 1 for the group
// folder, 0 for shortcut files) and listing each step. With all_users the
// all-users desktop, Programs and Start menu folders are used, recorded the
// same way. A shortcut or group folder that cannot be made is noted
// (note_failure, naming it) and *all_made (when given) set false; true when
// every ticked one was made. Returns the shortcut paths and group folder it
// recorded (the common folders' under all_users), for the entry in Windows'
// list of installed programs. A special folder the system does not name (a
// desktop that does not exist, a redirected one on a share out of reach) is
// a failure of the shortcuts that go there: noted naming the folder, nothing
// made, nothing recorded, *all_made false. The program group goes where
// group_folder_kind (shortcut_places.h) says for the running Windows.
ShortcutsMade create_shortcuts(const std::string& program_folder, const ShortcutChoices& choices,
                      LineView& view, bool* all_made = nullptr);

// The command line that registers one component silently: regsvr32 from the
// system folder, the component's path in double quotes. Run directly, not
// through a shell, so a folder name holding %...% or & reaches regsvr32 as
// typed and no regsvr32 planted next to the setup is ever found first.
std::string registration_command(const std::string& system_folder, const std::string& component_path);

// Registers barcodex.ocx, BarCode.dll, gregn50.dll and ReportX.ocx from the
// program folder, in that order, each waited for (platform::run_child: the
// system folder as its current folder, ended after the child time limit),
// then lists the step. Each regsvr32 exit code is noted; one that does not
// start, is ended at the limit or ends with another code than 0 is noted as
// a failure naming the component. True when all four
// registered (regsvr32 ended with 0 for each).
bool register_components(const std::string& program_folder, LineView& view);

}  // namespace install
