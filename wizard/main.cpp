// The setup program's entry routine.
#include "platform/dll_search.h"
#include "platform/ui/toolkit.h"
#include "wizard/exit_codes.h"
#include "wizard/globals.h"
#include "wizard/install_pages.h"
#include "wizard/setup_check.h"
#include "wizard/single_setup.h"

int main() {
  // Before anything loads a DLL on demand: only the system folder is searched.
  platform::restrict_dll_search_to_system_folder();
  // One setup at a time, before anything is touched: a second copy says so
  // and ends without a window, a log or a folder.
  if (!wizard::ClaimSingleSetup()) return wizard::kExitAlreadyRunning;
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
