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

// check_folders, then, when both are usable, the uninstall log with its
// first record (create_uninstall_log).
FolderCheck check_folders_and_create_log(const std::string& program_folder, const std::string& database_folder,
                                         uint32_t* os_error = nullptr, std::string* warning = nullptr);

// The folder checks alone, without the log: kUsable then means both folders
// exist. Lets a caller look at the folders (programs running from them)
// between the checks and the log.
//
// Each folder must be one the uninstaller accepts (canonical_path is not
// empty: a local X:\ path without "." or ".." parts, a trailing dot or blank,
// or a device name; refused before anything is made, *os_error 0) and name an
// existing folder or one that can be made, the program folder first: its
// missing levels through make_program_folder (an
// access list like Program Files' in the creating call when it lies outside
// Program Files), the database folder through make_database_folder (the levels
// above it inherit; the folder itself gets a list that lets the machine's
// users modify it: the shop's database server writes there). On a refusal
// *os_error (when given) gets the OS error behind it: that of creating the
// first level of the folder that is missing. A program folder that existed
// (or appeared while its levels were made) goes through
// existing_program_folder_usable: refused (kProgramFolderNotMade, *os_error
// ERROR_ACCESS_DENIED, the reason traced) when anyone but administrators may
// change it and no earlier installation's entry names it; *warning (when
// given) gets the log's line when its owner and list were set again, else "".
FolderCheck check_folders(const std::string& program_folder, const std::string& database_folder,
                          uint32_t* os_error = nullptr, std::string* warning = nullptr);

}  // namespace install
