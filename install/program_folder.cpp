#include "install/program_folder.h"

#include "install/path_rules.h"
#include "install/uninstall_entry.h"
#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/long_path.h"
#include "platform/os_error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace install {

namespace {

// Rights that change a folder's content, names or access (winnt.h values).
constexpr uint32_t kWriteRights = 0x0002 /* FILE_WRITE_DATA, FILE_ADD_FILE */ |
                                  0x0004 /* FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY */ |
                                  0x0010 /* FILE_WRITE_EA */ | 0x0040 /* FILE_DELETE_CHILD */ |
                                  0x0100 /* FILE_WRITE_ATTRIBUTES */ | 0x00010000 /* DELETE */ |
                                  0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */ |
                                  0x10000000 /* GENERIC_ALL */ | 0x40000000 /* GENERIC_WRITE */;

// Owners that no other user is: the groups and accounts that only
// administrators act as.
bool is_trusted_owner(const std::string& sid) {
  return sid == "S-1-5-32-544" /* Administrators */ || sid == "S-1-5-18" /* SYSTEM */ ||
         sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" /* TrustedInstaller */;
}

bool is_trusted(const std::string& sid) {
  // CREATOR OWNER (S-1-3-0) gives only the maker of a new entry rights over
  // it: it matters only when someone else may make entries, checked apart.
  return sid == "S-1-5-32-544" /* Administrators */ || sid == "S-1-5-18" /* SYSTEM */ || sid == "S-1-3-0" ||
         sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" /* TrustedInstaller */;
}

// *made: whether this call created path itself (not only levels above it).
bool make_levels(const std::string& path, const std::string& sddl, bool* made) {
  *made = false;
  if (path.empty()) return false;
  if (platform::folder_exists(path)) return true;
  const size_t last = platform::last_backslash_position(path, platform::gbk_lead_bytes());
  bool above_made = false;
  if (last != std::string::npos) make_levels(path.substr(0, last), sddl, &above_made);
  // A path ending with a backslash names the level made just above.
  *made = platform::create_folder_with_access(path, sddl);
  return platform::folder_exists(path);
}

}  // namespace

std::vector<std::string> program_files_folders() {
  std::vector<std::string> out;
  for (const char* name : {"ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir"}) {
    std::string value;
    if (platform::registry_get_text(platform::RegistryRoot::kLocalMachine,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", name, &value) &&
        !value.empty())
      out.push_back(value);
  }
  return out;
}

std::string program_folder_access(const std::string& folder, const std::vector<std::string>& program_files) {
  for (const std::string& root : program_files)
    if (same_path(folder, root) || is_inside(folder, root)) return std::string();
  return platform::program_folder_sddl();
}

bool make_program_folder(const std::string& folder, bool* made) {
  // "D:\Pelmora\" names the level "D:\Pelmora": made once, not asked twice.
  std::string path = folder;
  while (!path.empty() && platform::last_backslash_position(path, platform::gbk_lead_bytes()) == path.size() - 1)
    path.pop_back();
  // Inside Program Files by what the paths name, not how they are spelled
  // ("C:\PROGRA~1\Pelmora" is inside "C:\Program Files").
  std::vector<std::string> roots;
  for (const std::string& root : program_files_folders()) roots.push_back(platform::real_long_path(root));
  bool made_here = false;
  const bool exists =
      make_levels(path, program_folder_access(platform::real_long_path(folder), roots), &made_here);
  if (made) *made = made_here;
  return exists;
}

ExistingFolderAction existing_program_folder_action(const platform::FolderSecurity& security, bool named_by_entry) {
  const bool others_may_change =
      !is_trusted_owner(security.owner) || lets_others_write(security.entries, security.null_list);
  if (!others_may_change) return ExistingFolderAction::kUse;
  return named_by_entry ? ExistingFolderAction::kResetAccess : ExistingFolderAction::kRefuse;
}

bool existing_program_folder_usable(const std::string& folder, std::string* line) {
  line->clear();
  platform::FolderSecurity security;
  if (!platform::read_folder_security(folder, &security)) {  // traced there
    *line = "无法读取程序文件夹 " + folder + " 的所有者和权限，不安装到其中";
    return false;
  }
  UninstallEntry entry;
  const bool named = read_uninstall_entry(&entry) &&
                     same_path(platform::real_long_path(entry.program_folder), platform::real_long_path(folder));
  switch (existing_program_folder_action(security, named)) {
    case ExistingFolderAction::kUse:
      return true;
    case ExistingFolderAction::kResetAccess:
      if (!platform::reset_folder_owner_and_access(folder, platform::program_folder_sddl())) {
        *line = "程序文件夹 " + folder + " 允许管理员以外的用户更改，其权限无法重新设置，不安装到其中";
        return false;
      }
      *line = "程序文件夹 " + folder + " 原允许管理员以外的用户更改；它是此前安装的文件夹，所有者已重新设为 Administrators，权限同 Program Files";
      return true;
    case ExistingFolderAction::kRefuse:
      break;
  }
  *line = "程序文件夹 " + folder + " 原已存在，其所有者（" + security.owner +
          "）或权限允许管理员以外的用户更改，其中的文件可能已被替换：不安装到其中。请选择新的文件夹，或由管理员新建";
  platform::trace_failure("检查程序文件夹", folder, *line);
  return false;
}

bool lets_others_write(const std::vector<platform::AccessEntry>& entries, bool null_list) {
  if (null_list) return true;
  for (const platform::AccessEntry& entry : entries)
    if (entry.allow && (entry.mask & kWriteRights) && !is_trusted(entry.sid)) return true;
  return false;
}

}  // namespace install
