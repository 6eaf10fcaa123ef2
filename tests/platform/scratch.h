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

using file_checks::is_file;
using file_checks::is_folder;
using file_checks::read_file;

}  // namespace testing_support
