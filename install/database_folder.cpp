/*
 * Makes the database folder with its own protected access list: missing levels above it are made
 * first so they inherit, then the folder itself is created with the SDDL.
 */
#include "install/database_folder.h"

#include "install/make_folder_path.h"
#include "platform/files.h"
#include "platform/lead_bytes.h"
#include "platform/private_folder.h"
#include "platform/text.h"

namespace install {

std::string database_folder_sddl() {
  return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)(A;OICIIO;FA;;;CO)";
}

bool make_database_folder(const std::string& folder) {
  if (platform::folder_exists(folder)) return true;
  // "D:\Data\" names the level "D:\Data".
  std::string path = folder;
  const platform::LeadBytes& gbk = platform::gbk_lead_bytes();
  while (!path.empty() && platform::last_backslash_position(path, gbk) == path.size() - 1) path.pop_back();
  const size_t last = platform::last_backslash_position(path, gbk);
  if (path.empty() || last == std::string::npos) return false;
  // For "D:\Data" the last backslash is at 2, so parent is "D:\".
  const std::string parent = path.substr(0, last + 1);
  if (!platform::folder_exists(parent) && !MakeFolderPath(parent)) return false;
  return platform::create_folder_with_access(path, database_folder_sddl());
}

}  // namespace install
