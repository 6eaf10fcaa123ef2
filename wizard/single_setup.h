#pragma once
// One setup at a time on the machine, and none while the uninstaller runs.

namespace wizard {

// The claim is install/one_at_a_time.h's, which the uninstaller takes too:
// a setup started while an uninstaller runs is refused the same way.

// "安装向导已经在运行中，请不要重复运行！"
extern const char kAlreadyRunningText[];

// Takes the claim for the rest of the process. True when no other setup and
// no uninstaller runs; false otherwise: the caller reports it and ends with
// kExitAlreadyRunning, touching nothing.
bool ClaimSingleSetup();

// Shows kAlreadyRunningText (exclamation icon, OK, title "向导提示！") and
// returns once it is answered.
void ReportAlreadyRunning();

}  // namespace wizard
