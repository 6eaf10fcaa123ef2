#include "install/existing_installation.h"

#include "install/install_log.h"
#include "install/uninstall_entry.h"
#include "install/version_order.h"
#include "platform/files.h"
#include "platform/lead_bytes.h"
#include "platform/text.h"

namespace install {

namespace {

std::string with_final_backslash(const std::string& folder) {
  // An empty folder is returned as it is rather than becoming a lone backslash.
  if (folder.empty() ||
      platform::last_backslash_position(folder, platform::gbk_lead_bytes()) == folder.size() - 1)
    return folder;
  return folder + "\\";
}

}  // namespace

ExistingInstallation find_existing_installation() {
  ExistingInstallation out;
  UninstallEntry entry;
  if (!read_uninstall_entry(&entry)) return out;
  const std::string program = with_final_backslash(entry.program_folder);
  if (!platform::folder_exists(program) || !platform::file_exists(uninstall_log_path(program))) return out;
  out.found = true;
  out.program_folder = program;
  out.database_folder =
      entry.database_folder.empty() ? program + "mysql\\" : with_final_backslash(entry.database_folder);
  out.version = entry.version;
  return out;
}

bool newer_version_installed(const ExistingInstallation& installed, const std::string& setup_version) {
  // An installation that was not found is never newer, whatever its version text.
  return installed.found && compare_versions(installed.version, setup_version) > 0;
}

std::string newer_version_text(const ExistingInstallation& installed, const std::string& setup_version) {
  return "对不起，本机已安装较新的版本 " + installed.version + "（本安装程序的版本为 " + setup_version +
         "），不能用旧版本覆盖安装！";
}

std::string other_program_folder_text(const ExistingInstallation& installed) {
  return "对不起，本系统已安装在 " + installed.program_folder +
         "，请仍安装到原来的程序目录！如需更换目录，请先卸载再安装。";
}

std::string other_database_folder_text(const ExistingInstallation& installed) {
  return "对不起，本系统的数据库已安装在 " + installed.database_folder +
         "，请仍安装到原来的数据库目录！如需更换目录，请先卸载再安装。";
}

}  // namespace install
