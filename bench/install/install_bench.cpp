// Times one installation through the real setup program: from the press of
// "开始安装" on page 4 (entering page 5) until the worker has written its
// closing line and made Next available. Shortcuts are unticked and page 6 is never entered,
// so only the unpacking (payload copies, extraction, log records, list lines)
// is measured. Prints "install_ms <best> rounds <n>".
//   install_bench.exe <scratch folder> [rounds]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation.h"
#include "wizard/control_ids.h"

namespace {

bool wait_for(const automation::SetupProcess& s, bool (*done)(const automation::SetupProcess&), int timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done(s)) {
    if (static_cast<int>(GetTickCount() - start) > timeout_ms) return false;
    Sleep(10);
  }
  return true;
}

// Polled without reading the list, which would cost the setup's own thread a
// message per line: Next is disabled on entering page 5 and enabled by the
// worker's notice right after its closing line.
bool next_disabled(const automation::SetupProcess& s) { return !s.enabled(ids::kNextButton); }
bool next_enabled(const automation::SetupProcess& s) { return s.enabled(ids::kNextButton); }

// One round in a fresh folder; milliseconds, or a negative number on failure.
double one_round(const std::string& folder) {
  automation::SetupProcess s;
  if (!s.start(automation::setup_exe_path(), {{"TEMP", folder}, {"TMP", folder}}, folder)) return -1;
  if (!s.wait_for_window("OrvanePelmora安装程序")) return -2;
  s.click(ids::kNextButton);
  s.click(ids::kNextButton);
  s.type_text(ids::kProgramFolderEdit, folder + "app\\");
  s.click(ids::kNextButton);
  s.type_text(ids::kDatabaseFolderEdit, folder + "db\\");
  s.click(ids::kNextButton);
  for (int id : {ids::kDesktopShortcutCheck, ids::kProgramsMenuCheck, ids::kStartMenuCheck})
    if (s.checked(id) == 1) s.click(id);

  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  s.post_click(ids::kNextButton);
  if (!wait_for(s, next_disabled, 60000) || !wait_for(s, next_enabled, 600000)) return -3;
  QueryPerformanceCounter(&end);
  const std::vector<std::string> lines = s.list_items(ids::kCopyList);
  if (lines.empty() || lines.back() != "程序安装完毕。") return -4;
  TerminateProcess(s.process(), 0);
  WaitForSingleObject(s.process(), 10000);
  return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: install_bench <scratch folder> [rounds]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  double best = -1;
  for (int r = 0; r < rounds; ++r) {
    const std::string folder = automation::unique_temp_folder(std::string(argv[1]) + std::to_string(r));
    const double ms = one_round(folder);
    if (ms < 0) {
      std::fprintf(stderr, "round %d failed (%g)\n", r, ms);
      return 1;
    }
    if (best < 0 || ms < best) best = ms;
  }
  std::printf("install_ms %.1f rounds %d\n", best, rounds);
  return 0;
}
