#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "platform/wide_text.h"

namespace platform {

static std::string with_one_backslash(std::string path) {
  // A double-byte character may end in byte 0x5C; it is not a separator.
  if (path.empty()) return path;
  if (last_backslash_position(path, gbk_lead_bytes()) != path.size() - 1) path.push_back('\\');
  return path;
}

// The GBK form of a folder the system named; empty when a character of it has
// none (a folder the setup could not name in its log nor hand on).
static std::string gbk_folder(const wchar_t* wide, size_t length) {
  std::string gbk;
  if (!wide_to_gbk(wide, length, &gbk)) return std::string();
  return with_one_backslash(gbk);
}

std::string get_special_folder(int kind) {
  wchar_t buf[MAX_PATH + 1] = {};
  if (kind == kFolderTemporary) {
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n >= MAX_PATH + 1) return std::string();
    return gbk_folder(buf, n);
  }
  int csidl;
  switch (kind) {
    case kFolderDesktop: csidl = CSIDL_DESKTOPDIRECTORY; break;
    case kFolderStartMenu: csidl = CSIDL_STARTMENU; break;
    case kFolderPrograms: csidl = CSIDL_PROGRAMS; break;
    case kFolderCommonDesktop: csidl = CSIDL_COMMON_DESKTOPDIRECTORY; break;
    case kFolderCommonStartMenu: csidl = CSIDL_COMMON_STARTMENU; break;
    case kFolderCommonPrograms: csidl = CSIDL_COMMON_PROGRAMS; break;
    default: return std::string();
  }
  if (!SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE)) return std::string();
  return gbk_folder(buf, wcslen(buf));
}

bool initialize_com() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE: already initialised on this thread; RPC_E_CHANGED_MODE: COM is
  // usable in the other threading model.
  return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

bool is_web_address(const std::string& text) {
  for (const char* scheme : {"http://", "https://"}) {
    const size_t n = std::strlen(scheme);
    if (text.size() <= n) continue;
    size_t i = 0;
    for (; i < n; ++i) {
      const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
      if (c != scheme[i]) break;
    }
    if (i == n) return true;
  }
  return false;
}

// The system's explorer.exe, in the shared Windows folder (not a Terminal
// Services user's own one); empty when that folder is not known.
static std::string system_explorer() {
  wchar_t buf[MAX_PATH + 1] = {};
  const UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH + 1);
  if (n == 0 || n >= MAX_PATH + 1) return std::string();
  const std::string folder = gbk_folder(buf, n);
  return folder.empty() ? folder : folder + "explorer.exe";
}

bool create_shortcut(const std::string& link_file, const std::string& target, const std::string& description,
                     const std::string& arguments, const std::string& working_folder) {
  if (link_file.empty()) return false;
  if (is_web_address(target)) {
    if (!arguments.empty()) {
      trace_failure("创建快捷方式", link_file, "网址快捷方式不带参数");
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    const std::string explorer = system_explorer();
    if (explorer.empty()) {
      trace_os_failure("GetSystemWindowsDirectoryW", link_file, GetLastError());
      return false;
    }
    return create_shortcut(link_file, explorer, description, target, working_folder);
  }
  std::string file = link_file;
  // "." is ASCII and never a GBK trail byte, so a byte search is exact.
  if (file.find('.') == std::string::npos) file += ".lnk";
  // A failed step is traced with the link's path, and its HRESULT becomes
  // the thread's last error for the caller's last_os_error().
  HRESULT failure = S_OK;
  auto succeeded = [&](const char* call, HRESULT hr) {
    if (SUCCEEDED(hr)) return true;
    trace_os_failure(call, file, static_cast<uint32_t>(hr));
    failure = hr;
    return false;
  };
  auto failed = [&] {
    SetLastError(static_cast<DWORD>(failure));
    return false;
  };
  // Every text in UTF-16 by GBK; one that is not valid GBK stops here.
  std::wstring wide_file, wide_target, wide_description, wide_arguments, wide_folder;
  if (!gbk_to_wide(file, &wide_file) || wide_file.empty() || !gbk_to_wide(target, &wide_target) ||
      !gbk_to_wide(description, &wide_description) || !gbk_to_wide(arguments, &wide_arguments) ||
      !gbk_to_wide(working_folder, &wide_folder)) {
    succeeded("MultiByteToWideChar", HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
    return failed();
  }

  IShellLinkW* link = nullptr;
  if (!succeeded("CoCreateInstance", CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                      IID_IShellLinkW, reinterpret_cast<void**>(&link))))
    return failed();
  bool ok = succeeded("IShellLinkW::SetPath", link->SetPath(wide_target.c_str())) &&
            succeeded("IShellLinkW::SetShowCmd", link->SetShowCmd(SW_SHOW));
  if (ok && !description.empty())
    ok = succeeded("IShellLinkW::SetDescription", link->SetDescription(wide_description.c_str()));
  if (ok && !arguments.empty()) ok = succeeded("IShellLinkW::SetArguments", link->SetArguments(wide_arguments.c_str()));
  if (ok && !working_folder.empty())
    ok = succeeded("IShellLinkW::SetWorkingDirectory", link->SetWorkingDirectory(wide_folder.c_str()));
  if (ok) {
    IPersistFile* persist = nullptr;
    ok = succeeded("QueryInterface(IPersistFile)",
                   link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (ok) {
      ok = succeeded("IPersistFile::Save", persist->Save(wide_file.c_str(), TRUE));
      persist->Release();
    }
  }
  link->Release();
  return ok || failed();
}

}  // namespace platform
