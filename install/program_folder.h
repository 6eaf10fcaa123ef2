#pragma once
// The program folder's access list. Under Program Files a new folder inherits
// that folder's own list (only administrators may change what is inside);
// anywhere else (a second volume, whose new folders inherit "Authenticated
// Users: Modify") the setup gives the folders it makes a list like Program
// Files' in the creating call. The uninstaller, the components registered by
// an administrator and uninstall.log lie there.
#include <string>
#include <vector>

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
// users). True when the folder exists on return.
bool make_program_folder(const std::string& folder);

// True when the list lets someone other than Administrators, SYSTEM or
// TrustedInstaller write to the folder or what is in it: no list at all, or
// an allow entry for another account with a right that changes content,
// names or access (write, append, add file or folder, delete, delete child,
// write attributes, change the list or owner, generic write or all). An
// entry that applies only to what is made inside counts too, since the
// program's files are made inside.
bool lets_others_write(const std::vector<platform::AccessEntry>& entries, bool null_list);

// For a program folder that existed before this run: the line for the run's
// log when its list lets others write ("" when it does not or cannot be
// read). The folder itself is left as it is.
std::string existing_program_folder_warning(const std::string& folder);

}  // namespace install
