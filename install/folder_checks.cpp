#include "install/folder_checks.h"

#include "install/database_folder.h"
#include "install/install_log.h"
#include "install/make_folder_path.h"
#include "install/path_rules.h"
#include "install/program_folder.h"
#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/os_error.h"

namespace install {

const char kProgramFolderRefused[] = "对不起，您指定的程序安装路径不正确，请重新选择！";
const char kDatabaseFolderRefused[] = "对不起，您指定的MySQL数据库安装路径不正确，请重新选择！";

namespace {

// The OS error of creating the first missing level of folder, going down from
// its top (the drive, or a UNC path's \\server\share, taken as given); 0 when
// every level exists or the first missing one can be made after all.
uint32_t first_missing_level_error(const std::string& folder) {
  const bool unc = folder.compare(0, 2, "\\\\") == 0;
  int separators = 0;
  size_t previous = std::string::npos;  // the separator before this one
  const platform::LeadBytes& rule = platform::gbk_lead_bytes();
  for (size_t i = 0; i <= folder.size(); ++i) {
    const bool end = i == folder.size();
    if (!end && rule.char_length(folder, i) == 2) {
      ++i;  // a double-byte character: its trail byte is no separator
      continue;
    }
    if (!end && folder[i] != '\\') continue;
    ++separators;
    const bool empty_level = i == 0 || (previous != std::string::npos && previous + 1 == i);
    previous = i;
    const std::string level = folder.substr(0, i);
    if (empty_level || level.back() == ':' || (unc && separators <= 4)) continue;
    if (platform::folder_exists(level)) continue;
    if (platform::create_directory(level)) return 0;
    return platform::last_os_error();
  }
  return 0;
}

}  // namespace

FolderCheck check_folders(const std::string& program_folder, const std::string& database_folder,
                          uint32_t* os_error, std::string* warning) {
  if (warning) warning->clear();
  // The uninstaller's own rules first: a folder it would refuse to remove is
  // never made, nor anything above it.
  if (os_error) *os_error = 0;
  if (canonical_path(program_folder).empty()) return FolderCheck::kProgramFolderNotMade;
  if (canonical_path(database_folder).empty()) return FolderCheck::kDatabaseFolderNotMade;
  // One made here gets its list in the creating call (program_folder.h); one
  // that existed, or appeared while its levels were made, is used only when
  // no one but administrators may change it (or, named by the earlier
  // installation's entry, once its owner and list are set again).
  bool made = false;
  if (!platform::folder_exists(program_folder) && !make_program_folder(program_folder, &made)) {
    if (os_error) *os_error = first_missing_level_error(program_folder);
    return FolderCheck::kProgramFolderNotMade;
  }
  std::string line;
  if (!made && !existing_program_folder_usable(program_folder, &line)) {
    if (os_error) *os_error = 5;  // ERROR_ACCESS_DENIED
    return FolderCheck::kProgramFolderNotMade;
  }
  if (warning) *warning = line;
  // A database folder made here lets the machine's users write (database_folder.h).
  if (!platform::folder_exists(database_folder) && !make_database_folder(database_folder)) {
    if (os_error) *os_error = first_missing_level_error(database_folder);
    return FolderCheck::kDatabaseFolderNotMade;
  }
  return FolderCheck::kUsable;
}

FolderCheck check_folders_and_create_log(const std::string& program_folder, const std::string& database_folder,
                                         uint32_t* os_error, std::string* warning) {
  const FolderCheck check = check_folders(program_folder, database_folder, os_error, warning);
  if (check == FolderCheck::kUsable) create_uninstall_log(program_folder);
  return check;
}

}  // namespace install
