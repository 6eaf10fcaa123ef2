#pragma once
// One setup at a time on the machine: two copies would interleave their
// records in one uninstall log and race on the same folders.

namespace wizard {

// The running setup holds the mutex "Setup" in the private namespace
// kSetupNamespaceName, whose boundary is the Administrators group: the setup
// runs elevated, and no standard user can make that name first to keep it
// from starting (as anyone could with a Global\ mutex; refusing would damage
// nothing, but the setup would not run). The namespace is machine-wide, so
// copies in other sessions (another user switched in, a remote desktop) see
// it too: the setup changes machine-wide state. Where the namespace cannot be
// entered (Wine has no private namespaces; a copy run without elevation) the
// Global\ mutex kSetupMutexName decides instead, and the elevated copy holds
// it as well so such a copy still sees it. The GUID keeps both apart from any
// other program's names.
extern const char kSetupMutexName[];
extern const char kSetupNamespaceName[];

// "安装向导已经在运行中，请不要重复运行！"
extern const char kAlreadyRunningText[];

// Takes the setup's mutex for the rest of the process. True when no other
// setup runs; false otherwise: the caller reports it and ends with
// kExitAlreadyRunning, touching nothing.
bool ClaimSingleSetup();

// Shows kAlreadyRunningText (exclamation icon, OK, title "向导提示！") and
// returns once it is answered.
void ReportAlreadyRunning();

}  // namespace wizard
