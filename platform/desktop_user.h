#pragma once
// Who the setup runs as, and who is signed in at the desktop it was started
// on: an administrator's password typed for a cashier's standard account
// runs the setup as the administrator, whose own desktop the cashier never
// sees.
#include <string>

namespace platform {

// The running process's user as an SID text ("S-1-5-21-…", "S-1-5-18" for
// SYSTEM); empty when it cannot be read (traced). Any thread.
std::string process_user_sid();

// The owner of the desktop's shell: the user of the process that owns the
// shell window (GetShellWindow, the task bar's Explorer).
struct ShellOwner {
  bool shell_found = false;  // a shell window exists on this desktop
  std::string sid;           // its process's user; empty when it could not be read
                             // (another user's process whose token is closed to us)
};
ShellOwner desktop_shell_owner();

}  // namespace platform
