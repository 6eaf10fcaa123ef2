#include "platform/browse_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace platform {

std::string browse_for_folder(const std::string& title, bool include_files) {
  char display_name[MAX_PATH] = {0};
  BROWSEINFOA info = {};
  info.hwndOwner = GetActiveWindow();
  info.pidlRoot = nullptr;  // the desktop
  info.pszDisplayName = display_name;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_EDITBOX | (include_files ? BIF_BROWSEINCLUDEFILES : 0);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (!chosen) return std::string();
  char path[MAX_PATH] = {0};
  BOOL ok = SHGetPathFromIDListA(chosen, path);
  CoTaskMemFree(chosen);
  return ok ? std::string(path) : std::string();
}

}  // namespace platform
