#pragma once
// A fresh folder under the temporary folder for one test, removed afterwards.
// Names are unique per process and call, so tests may run side by side.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "file_checks.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace testing_support {

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = platform::get_special_folder(platform::kFolderTemporary) + "svc_" + std::to_string(GetCurrentProcessId()) +
            "_" + std::to_string(GetTickCount()) + "_" + std::to_string(counter++) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { platform::delete_directory(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's path, ending with a backslash.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The UTF-16 form of a name in the system's ANSI code page.
inline std::wstring wide(const std::string& ansi) {
  std::wstring out(ansi.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size()), &out[0],
                                    static_cast<int>(out.size()));
  out.resize(n > 0 ? n : 0);
  return out;
}

// Makes `link` a symbolic link to the folder `target`. Under Wine the link
// is a Unix symbolic link made with ln (Wine's CreateSymbolicLinkA does
// nothing yet reports success), which Wine shows as a folder with a reparse
// point, as Windows shows a folder link; on Windows CreateSymbolicLinkA.
// The same for a file: Wine shows a Unix link to a file as the file it
// points to (no reparse point), which is what code that follows links sees.
inline bool make_file_link(const std::string& link, const std::string& target);

inline bool make_folder_link(const std::string& link, const std::string& target, bool file_link = false) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) {
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), (file_link ? 0 : SYMBOLIC_LINK_FLAG_DIRECTORY) | 0x2) != FALSE;
  }
  auto to_unix = [&](const std::string& path) {
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    char* name = unix_name(wide);
    std::string out = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
  };
  std::string unix_link = to_unix(link), unix_target = to_unix(target);
  if (unix_link.empty() || unix_target.empty()) return false;
  std::string command = "/bin/ln -s \"" + unix_target + "\" \"" + unix_link + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // Wine starts a Unix program without a Windows process: hProcess stays
  // null and hThread holds no handle of ours (closing it may close another
  // handle this program holds).
  if (pi.hProcess) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Wine does not follow a Unix program it starts (its handle is signalled at
  // once): wait for the link itself.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10)) {
    const DWORD attributes = GetFileAttributesA(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && file_link) return true;
  }
  return false;
}

inline bool make_file_link(const std::string& link, const std::string& target) {
  return make_folder_link(link, target, true);
}

using file_checks::is_file;
using file_checks::is_folder;
using file_checks::read_file;

}  // namespace testing_support
