#pragma once
// The uninstaller's exit codes: what a script or a deployment tool that runs
// it reads. README lists the same values.

namespace uninstaller {

enum ExitCode : int {
  kExitRemoved = 0,          // removed; files changed since the setup may have been kept (listed)
  kExitSomeNotRemoved = 1,   // some entries could not be removed; log, uninstaller and entry stay for a retry
  kExitBadCommandLine = 2,   // an unknown or malformed option; nothing touched
  kExitLogUnusable = 3,      // uninstall.log is missing or damaged; nothing touched
  kExitNotInstalled = 4,     // Windows records no installation in this uninstaller's folder; nothing touched
  kExitCancelled = 5,        // the user answered No; nothing touched
  kExitCannotStart = 6,      // the temporary copy could not be made or started, or stopped without an answer
  kExitProgramsRunning = 7,  // programs are running from the installation's folders; nothing touched
  kExitOtherRunning = 8,     // the setup or another uninstaller is running; nothing touched
};

}  // namespace uninstaller
