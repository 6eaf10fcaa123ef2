#include "install/program_folder.h"

#include "install/path_rules.h"
#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/long_path.h"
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

bool is_trusted(const std::string& sid) {
  // CREATOR OWNER (S-1-3-0) gives only the maker of a new entry rights over
  // it: it matters only when someone else may make entries, checked apart.
  return sid == "S-1-5-32-544" /* Administrators */ || sid == "S-1-5-18" /* SYSTEM */ || sid == "S-1-3-0" ||
         sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" /* TrustedInstaller */;
}

bool make_levels(const std::string& path, const std::string& sddl) {
  if (path.empty()) return false;
  if (platform::folder_exists(path)) return true;
  const size_t last = platform::last_backslash_position(path, platform::gbk_lead_bytes());
  if (last != std::string::npos) make_levels(path.substr(0, last), sddl);
  // A path ending with a backslash names the level made just above.
  platform::create_folder_with_access(path, sddl);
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

bool make_program_folder(const std::string& folder) {
  // "D:\Pelmora\" names the level "D:\Pelmora": made once, not asked twice.
  std::string path = folder;
  while (!path.empty() && platform::last_backslash_position(path, platform::gbk_lead_bytes()) == path.size() - 1)
    path.pop_back();
  // Inside Program Files by what the paths name, not how they are spelled
  // ("C:\PROGRA~1\Pelmora" is inside "C:\Program Files").
  std::vector<std::string> roots;
  for (const std::string& root : program_files_folders()) roots.push_back(platform::real_long_path(root));
  return make_levels(path, program_folder_access(platform::real_long_path(folder), roots));
}

bool lets_others_write(const std::vector<platform::AccessEntry>& entries, bool null_list) {
  if (null_list) return true;
  for (const platform::AccessEntry& entry : entries)
    if (entry.allow && (entry.mask & kWriteRights) && !is_trusted(entry.sid)) return true;
  return false;
}

std::string existing_program_folder_warning(const std::string& folder) {
  std::vector<platform::AccessEntry> entries;
  bool null_list = false;
  if (!platform::read_folder_access(folder, &entries, &null_list) || !lets_others_write(entries, null_list))
    return std::string();
  return "注意：程序文件夹 " + folder +
         " 原已存在，其权限允许管理员以外的用户写入；其中的卸载程序、组件和 uninstall.log 可被他人替换。安装程序未更改其权限。";
}

}  // namespace install
