#pragma once
// Where the shortcuts go: whose folders (the signed-in user's own or all
// users'), and which folder holds the program group on this Windows.
#include <string>

#include "platform/windows_version.h"

namespace install {

// Who is signed in at the desktop the setup was started on, compared with the
// account the setup runs as.
enum class DesktopUser {
  kSame,     // the shell's owner is the setup's own account (the usual case)
  kOther,    // another account (an administrator's password typed for a
             // standard user), or one we may not look at (the same answer)
  kUnknown,  // no shell window to ask (no Explorer running, a custom shell)
};

// True when the shortcuts go to the all-users folders: /ALLUSERS given; or
// the setup runs as a service account (SYSTEM, LOCAL SERVICE, NETWORK
// SERVICE: their desktop is nobody's); or the desktop's user is another
// account than the setup's. With an unknown desktop user and an ordinary
// account the setup's own folders are used, as before. Pure.
bool use_all_users_folders(bool all_users_option, const std::string& setup_user_sid, DesktopUser desktop_user);

// The same decision for this run: the setup's account and the shell window's
// owner asked of the system (platform/desktop_user.h).
bool all_users_for_this_run(bool all_users_option);

// The folder kind (platform/shell.h) that receives the program group: the
// Start menu's own folder on Windows 7 and older, its Programs folder on
// Windows 8 (6.2) and later, where Start lists only that one. A version of
// all zeros (not read) counts as old. Pure.
int group_folder_kind(bool all_users, const platform::WindowsVersion& version);

}  // namespace install
