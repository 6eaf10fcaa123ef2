/*
 * Decides whose folders the shortcuts go to and which Start folder holds the program group.
 * all_users_for_this_run asks the system for the setup's account and the shell's owner, turns them
 * into a DesktopUser and passes them to use_all_users_folders.
 */
#include "install/shortcut_places.h"

#include "platform/desktop_user.h"
#include "platform/shell.h"

namespace install {

namespace {

bool is_service_account(const std::string& sid) {
  return sid == "S-1-5-18" || sid == "S-1-5-19" || sid == "S-1-5-20";
}

}  // namespace

bool use_all_users_folders(bool all_users_option, const std::string& setup_user_sid, DesktopUser desktop_user) {
  if (all_users_option) return true;
  if (is_service_account(setup_user_sid)) return true;
  return desktop_user == DesktopUser::kOther;
}

bool all_users_for_this_run(bool all_users_option) {
  if (all_users_option) return true;
  const std::string setup_user = platform::process_user_sid();
  const platform::ShellOwner shell = platform::desktop_shell_owner();
  DesktopUser desktop = DesktopUser::kUnknown;
  // An empty setup SID never matches, so with a shell found it gives kOther and the all-users
  // folders.
  if (shell.shell_found) desktop = !setup_user.empty() && shell.sid == setup_user ? DesktopUser::kSame : DesktopUser::kOther;
  return use_all_users_folders(false, setup_user, desktop);
}

int group_folder_kind(bool all_users, const platform::WindowsVersion& version) {
  // Example: 6.1 gives false (Start menu folder); 6.2 or 10.0 give true (Programs).
  const bool programs = version.major > 6 || (version.major == 6 && version.minor >= 2);
  if (programs) return all_users ? platform::kFolderCommonPrograms : platform::kFolderPrograms;
  return all_users ? platform::kFolderCommonStartMenu : platform::kFolderStartMenu;
}

}  // namespace install
