#include "platform/browse_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/wide_text.h"

namespace platform {

std::string browse_for_folder(const std::string& title, bool include_files) {
  wchar_t display_name[MAX_PATH] = {0};
  const std::wstring wide_title = wide_text(title);
  BROWSEINFOW info = {};
  info.hwndOwner = GetActiveWindow();
  info.pidlRoot = nullptr;  // the desktop
  info.pszDisplayName = display_name;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_EDITBOX | (include_files ? BIF_BROWSEINCLUDEFILES : 0);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::string();
  wchar_t path[MAX_PATH] = {0};
  BOOL ok = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  // A folder whose name has no GBK form is none the setup can keep.
  std::string gbk;
  if (!ok || !wide_to_gbk(path, wcslen(path), &gbk)) return std::string();
  return gbk;
}

}  // namespace platform
