// The uninstaller's entry routine.
#include "platform/lead_bytes.h"
#include "platform/command_line.h"
#include "platform/dll_search.h"
#include "platform/error_mode.h"
#include "platform/process.h"
#include "uninstaller/uninstall_run.h"

int main() {
  // First: no system error box from here on (a drive without a disk, a file
  // that cannot be opened): an unattended removal has nobody to press OK.
  platform::quiet_system_error_boxes();
  // Before anything loads a DLL on demand: the copy runs from a temporary
  // folder, and only the system folder is searched.
  platform::restrict_dll_search_to_system_folder();
  // The line as Windows passes it, split as the setup splits its own: ANSI
  // code page bytes by the system's lead-byte rule, a quoted folder ending in
  // a backslash kept whole.
  return uninstaller::run_uninstaller(
      platform::option_arguments(platform::program_command_line(), platform::gbk_lead_bytes()));
}
