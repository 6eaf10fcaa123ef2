#pragma once
// A fresh folder under the temporary folder for one test, removed afterwards.
// Names are unique per process and call, so tests may run side by side.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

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

// The whole content of a file, or "<missing>" when it cannot be read.
inline std::string read_file(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

inline bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool is_file(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace testing_support
