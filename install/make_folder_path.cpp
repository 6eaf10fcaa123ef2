#include "install/make_folder_path.h"

#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/text.h"

namespace install {

bool MakeFolderPath(const std::string& path) {
  if (path.empty()) return false;
  if (platform::folder_exists(path)) return true;
  // Each call strips at least the last backslash, so the recursion ends: at
  // the latest when no backslash is left ("C:", a bare name).
  size_t last = platform::last_backslash_position(path, platform::gbk_lead_bytes());
  if (last != std::string::npos) MakeFolderPath(path.substr(0, last));
  // For a path ending with a backslash this fails, the call above having made
  // the folder already; what counts is that the folder exists now.
  platform::create_directory(path);
  return platform::folder_exists(path);
}

}  // namespace install
