#pragma once
// The setup's exit codes: what a script or a deployment tool that runs the
// setup reads. One table for the wizard and the unattended mode; README lists
// the same values for IT staff.

namespace wizard {

enum ExitCode : int {
  kExitInstalled = 0,         // installed (or the wizard left before page 5)
  kExitInstallStopped = 1,    // a copy or an unpack of the worker failed
  kExitBadCommandLine = 2,    // an unknown or malformed option; nothing touched
  kExitFolderNotMade = 3,     // the program or database folder could not be made
  kExitSetupDamaged = 4,      // a payload failed the start-up check; nothing touched
  kExitAlreadyRunning = 5,    // another setup is running; nothing touched
  kExitDriverFailed = 6,      // the driver package's installation failed
  kExitProgramsRunning = 7,   // programs are running from the installation's folders; nothing touched
  kExitInstalledIncomplete = 8,  // installed, but a component, a shortcut or the uninstall entry is missing
  kExitOtherInstallation = 9,    // installed in other folders, or a newer version is installed; nothing touched
  kExitRestartNeeded = 3010,     // installed; the driver package asks for a restart to complete (msiexec's own code)
};

}  // namespace wizard
