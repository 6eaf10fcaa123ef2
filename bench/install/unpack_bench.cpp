// The window-free baseline of page 5: the same unpacking and log writes as
// the setup's worker (install::unpack_payloads over the payloads embedded in
// this program, after the page-5 log creation), with the list lines kept in
// memory instead of a window. Timed in-process from the log's creation to
// the return; the setup's page-5 time less this is the window's share.
//
//   unpack_bench.exe FRESH_FOLDER
// Prints "unpack_ms <ms> lines <n>"; exit code 1 when the unpacking fails.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/install_log.h"
#include "install/unpack.h"

namespace {

class MemoryView : public install::UnpackView {
 public:
  void add_line(const std::string& text) override { lines.push_back(text); }
  void set_progress_range(int, int) override {}
  void set_progress(int position) override { last_position = position; }
  std::vector<std::string> lines;
  int last_position = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: unpack_bench FRESH_FOLDER\n");
    return 2;
  }
  std::string root = argv[1];
  if (root.back() != '\\') root += '\\';
  const install::UnpackFolders folders{root + "work\\", root + "app\\", root + "db\\"};
  for (const std::string& f : {root, folders.work, folders.program, folders.database})
    CreateDirectoryA(f.c_str(), nullptr);

  MemoryView view;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  install::create_uninstall_log(folders.program);
  const std::string failure = install::unpack_payloads(folders, view);
  QueryPerformanceCounter(&end);
  if (!failure.empty() || view.lines.empty() || view.lines.back() != "程序安装完毕。") {
    std::fprintf(stderr, "unpacking failed\n");
    return 1;
  }
  std::printf("unpack_ms %.1f lines %u\n",
              1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart),
              static_cast<unsigned>(view.lines.size()));
  return 0;
}
