#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/os_error.h"
#include "platform/text.h"

namespace platform {

static std::string with_one_backslash(std::string path) {
  // A double-byte character may end in byte 0x5C; it is not a separator.
  if (path.empty()) return path;
  if (last_backslash_position(path, system_lead_bytes()) != path.size() - 1) path.push_back('\\');
  return path;
}

std::string get_special_folder(int kind) {
  char buf[MAX_PATH + 1] = {};
  if (kind == kFolderTemporary) {
    DWORD n = GetTempPathA(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf) return std::string();
    return with_one_backslash(std::string(buf, n));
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
  if (!SHGetSpecialFolderPathA(nullptr, buf, csidl, FALSE)) return std::string();
  return with_one_backslash(buf);
}

bool initialize_com() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE: already initialised on this thread; RPC_E_CHANGED_MODE: COM is
  // usable in the other threading model.
  return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

// text in UTF-16 with a terminating zero; empty when it cannot be converted.
// A vector rather than std::wstring: that would link libstdc++'s whole wide
// string instantiation (35 KB) into the setup for this one use.
static std::vector<wchar_t> widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::vector<wchar_t> out(static_cast<size_t>(n) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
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
  char buf[MAX_PATH + 1] = {};
  const UINT n = GetSystemWindowsDirectoryA(buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return std::string();
  return with_one_backslash(std::string(buf, n)) + "explorer.exe";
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
      trace_os_failure("GetSystemWindowsDirectoryA", link_file, GetLastError());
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
  std::vector<wchar_t> wide_file = widen(file);
  if (wide_file.empty()) {
    const DWORD error = GetLastError();
    succeeded("MultiByteToWideChar", error ? HRESULT_FROM_WIN32(error) : E_INVALIDARG);
    return failed();
  }

  IShellLinkA* link = nullptr;
  if (!succeeded("CoCreateInstance", CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                      IID_IShellLinkA, reinterpret_cast<void**>(&link))))
    return failed();
  bool ok = succeeded("IShellLinkA::SetPath", link->SetPath(target.c_str())) &&
            succeeded("IShellLinkA::SetShowCmd", link->SetShowCmd(SW_SHOW));
  if (ok && !description.empty()) ok = succeeded("IShellLinkA::SetDescription", link->SetDescription(description.c_str()));
  if (ok && !arguments.empty()) ok = succeeded("IShellLinkA::SetArguments", link->SetArguments(arguments.c_str()));
  if (ok && !working_folder.empty())
    ok = succeeded("IShellLinkA::SetWorkingDirectory", link->SetWorkingDirectory(working_folder.c_str()));
  if (ok) {
    IPersistFile* persist = nullptr;
    ok = succeeded("QueryInterface(IPersistFile)",
                   link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (ok) {
      ok = succeeded("IPersistFile::Save", persist->Save(wide_file.data(), TRUE));
      persist->Release();
    }
  }
  link->Release();
  return ok || failed();
}

}  // namespace platform
