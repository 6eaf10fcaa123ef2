#include "wizard/installation.h"

#include "install/path_rules.h"
#include "install/real_paths.h"
#include "install/uninstall_entry.h"
#include "platform/long_path.h"
#include "wizard/folder_pages.h"

namespace wizard {

namespace {

install::ExistingInstallation g_installed;

}  // namespace

std::string typed_folder(const std::string& typed) {
  const std::string long_name = platform::long_name_path(typed);
  return install::comparison_key(long_name) == install::comparison_key(typed) ? typed : long_name;
}

void FindInstallation() { g_installed = install::find_existing_installation(); }

const install::ExistingInstallation& Installed() { return g_installed; }

FolderDecision decide_folders(const install::ExistingInstallation& installed, const std::string& program_asked,
                              const std::string& database_asked, const std::string& default_program) {
  FolderDecision out;
  if (!installed.found) {
    out.program_folder = program_asked.empty() ? default_program : typed_folder(program_asked);
    out.database_folder =
        database_asked.empty() ? out.program_folder + kDatabaseSubfolder : typed_folder(database_asked);
    return out;
  }
  out.program_folder = installed.program_folder;
  out.database_folder = installed.database_folder;
  out.program_refused = !program_asked.empty() && !install::same_real_path(program_asked, installed.program_folder);
  out.database_refused =
      !database_asked.empty() && !install::same_real_path(database_asked, installed.database_folder);
  if (out.program_refused) out.refusals.push_back(install::other_program_folder_text(installed));
  if (out.database_refused) out.refusals.push_back(install::other_database_folder_text(installed));
  return out;
}

std::string version_refusal(const install::ExistingInstallation& installed, bool allow_downgrade) {
  if (allow_downgrade || !install::newer_version_installed(installed, install::kDisplayVersion)) return "";
  return install::newer_version_text(installed, install::kDisplayVersion);
}

}  // namespace wizard
