#pragma once
// One setup at a time on the machine: two copies would interleave their
// records in one uninstall log and race on the same folders.

namespace wizard {

// Name of the mutex the running setup holds. In the Global\ namespace, so
// copies in other sessions (another user switched in, a remote desktop) see
// it too; creating a Global\ object from a user's session needs
// SeCreateGlobalPrivilege, which the elevated setup has and a standard user
// has not, so no unprivileged program can take the name first and block the
// setup. The GUID keeps it apart from any other program's name.
extern const char kSetupMutexName[];

// "安装向导已经在运行中，请不要重复运行！"
extern const char kAlreadyRunningText[];

// Takes the setup's mutex. True when no other setup runs; otherwise shows
// kAlreadyRunningText (exclamation icon, OK, title "向导提示！") and returns
// false once it is answered: the caller ends with kExitAlreadyRunning and
// touches nothing.
bool ClaimSingleSetup();

}  // namespace wizard
