#pragma once
// Small helpers the install tests share: fresh folders and a view that
// records what the install actions show; reading the machine back comes from
// machine_checks.h.
#include <windows.h>

#include <string>
#include <vector>

#include "install/shortcuts.h"
#include "install/unpack.h"
#include "machine_checks.h"
#include "platform/files.h"

namespace test_support {

using namespace machine_checks;

// A new, empty folder under the temporary folder, ending with a backslash.
inline std::string fresh_folder(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string path = std::string(temp) + "install_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
  platform::delete_directory(path);
  platform::create_folder_path(path);
  return path + "\\";
}

// Records every line and progress step the install actions show.
struct RecordingView : install::UnpackView, install::LineView {
  std::vector<std::string> lines;
  std::vector<int> positions;
  int minimum = -1, maximum = -1;
  void add_line(const std::string& text) override { lines.push_back(text); }
  void set_progress_range(int lo, int hi) override { minimum = lo, maximum = hi; }
  void set_progress(int position) override { positions.push_back(position); }
};

}  // namespace test_support
