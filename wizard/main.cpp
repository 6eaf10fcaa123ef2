// The setup program's entry routine.
#include "platform/dll_search.h"
#include "platform/ui/toolkit.h"
#include "wizard/globals.h"
#include "wizard/exit_codes.h"
#include "wizard/install_pages.h"
#include "wizard/setup_check.h"

int main() {
  // Before anything loads a DLL on demand: only the system folder is searched.
  platform::restrict_dll_search_to_system_folder();
  ui::initialise();
  ui::register_exit_routine(wizard::ReleaseGlobals);  // before StartUp, runs however the process ends
  // Payload integrity: a damaged setup file stops here, before anything is created.
  if (!wizard::CheckSetupIntact()) return wizard::kExitSetupDamaged;
  wizard::StartUp();
  ui::run_message_loop();  // normally nothing is left open: the window was modal
  // 0, unless a failure stopped the installation and the window was closed
  // while its message was still up.
  return wizard::RunExitCode();
}
