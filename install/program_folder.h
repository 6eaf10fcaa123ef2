#pragma once
// The program folder's access list. Under Program Files a new folder inherits
// that folder's own list (only administrators may change what is inside);
// anywhere else (a second volume, whose new folders inherit "Authenticated
// Users: Modify") the setup gives the folders it makes a list like Program
// Files' in the creating call. The uninstaller, the components registered by
// an administrator and uninstall.log lie there.
#include <string>
#include <vector>

#include "platform/folder_security.h"
#include "platform/private_folder.h"

namespace install {

// Program Files as this machine names it: ProgramFilesDir, ProgramFilesDir
// (x86) and ProgramW6432Dir under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion
// (written by Windows; an environment variable could be the user's). Empty
// texts are left out.
std::vector<std::string> program_files_folders();

// The descriptor (SDDL) a new level of folder gets: empty (inherit) when
// folder lies inside one of program_files (or is one), else
// platform::program_folder_sddl(). Text only.
std::string program_folder_access(const std::string& folder, const std::vector<std::string>& program_files);

// MakeFolderPath for the program folder: every missing level created with
// program_folder_access(folder, program_files_folders()), both in their real
// long form (platform/long_path.h), in the creating call
// (each level down from the first missing one, so none is ever open to other
// users). True when the folder exists on return; *made (when given) true
// only when this call created the folder itself (its last level): one that
// appeared meanwhile (ERROR_ALREADY_EXISTS) existed, and gets an existing
// folder's check.
bool make_program_folder(const std::string& folder, bool* made = nullptr);

// True when the list lets someone other than Administrators, SYSTEM or
// TrustedInstaller write to the folder or what is in it: no list at all, or
// an allow entry for another account with a right that changes content,
// names or access (write, append, add file or folder, delete, delete child,
// write attributes, change the list or owner, generic write or all). An
// entry that applies only to what is made inside counts too, since the
// program's files are made inside.
bool lets_others_write(const std::vector<platform::AccessEntry>& entries, bool null_list);

// What the setup does with a program folder that existed before this run.
enum class ExistingFolderAction {
  kUse,          // only Administrators, SYSTEM or TrustedInstaller may change it
  kResetAccess,  // others may, but the earlier installation's entry names it:
                 // owner and list are set again (program_folder_sddl)
  kRefuse,       // others may, and nothing says the setup made it: refused
};

// The decision, pure: others may change the folder when its owner (who may
// always change the list) is anyone but Administrators (S-1-5-32-544), SYSTEM
// (S-1-5-18) or TrustedInstaller, or when lets_others_write says so of its
// list. Such a folder is refused, unless named_by_entry (Windows' entry for
// the earlier installation names it as its program folder: the setup made it,
// so it takes Program Files' list and the Administrators as owner again).
// Refusing rather than repairing a folder someone else made: whatever they
// put in it while they could write there (a DLL the setup would register as
// administrator, a link) stays after its list is changed.
ExistingFolderAction existing_program_folder_action(const platform::FolderSecurity& security, bool named_by_entry);

// existing_program_folder_action for the folder on disk (its owner and list
// read; the entry asked whether it names the folder), then done: true to go
// on (the list reset where that is the action, and *line the log's line
// saying so), false when the folder is refused, its security cannot be read
// or reset (*line then says why; traced). Any thread.
bool existing_program_folder_usable(const std::string& folder, std::string* line);

}  // namespace install
