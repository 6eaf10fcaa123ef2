#pragma once
// One setup at a time on the machine: two copies would interleave their
// records in one uninstall log and race on the same folders.

namespace wizard {

// Name of the mutex the running setup holds. In the Global\ namespace, so
// copies in other sessions (another user switched in, a remote desktop) see
// it too: the setup changes machine-wide state, and Local\ would let two
// sessions install at once. The GUID keeps it apart from any other program's
// name. Any program can create a mutex of this name first (unlike file
// mappings, Global\ mutexes need no privilege), so a standard user can make
// the setup refuse to start; that blocks it but damages nothing, since the
// refused copy touches nothing. A private namespace bounded by the
// Administrators group (CreatePrivateNamespace) would close that.
extern const char kSetupMutexName[];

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
