#pragma once
// Page 5's first steps, shared by the wizard and the unattended run: both
// folders checked (and made), then the uninstall log created.
#include <cstdint>
#include <string>

namespace install {

enum class FolderCheck {
  kUsable,                // both folders exist now; the log holds its first record
  kProgramFolderNotMade,  // nothing else happened
  kDatabaseFolderNotMade, // the program folder may have been made; no log
};

// The messages that tell the user which folder was refused.
extern const char kProgramFolderRefused[];
extern const char kDatabaseFolderRefused[];

// Each folder must be one the uninstaller accepts (canonical_path is not
// empty: a local X:\ path without "." or ".." parts, a trailing dot or blank,
// or a device name; refused before anything is made, *os_error 0) and name an
// existing folder or one MakeFolderPath can make, the program folder first.
// Only when both are usable is the uninstall log created with its first
// record (create_uninstall_log). On a refusal of the latter kind *os_error
// (when given) gets the OS error behind it: that of creating the first level
// of the folder that is missing.
FolderCheck check_folders_and_create_log(const std::string& program_folder, const std::string& database_folder,
                                         uint32_t* os_error = nullptr);

}  // namespace install
