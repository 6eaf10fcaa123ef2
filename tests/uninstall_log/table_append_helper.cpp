// table_append_helper PATH TAG COUNT NAME
//
// A writer for the two-process test: opens the table at PATH the way the
// install worker does, releases the semaphore NAME_ready once, waits for the
// event NAME_go, and tries COUNT appends of (RecordCount() + 1, "P<TAG>-<i>",
// TAG). The exit code is the number of appends that succeeded, or 100000 when
// the table could not be opened.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "uninstall_log/table_engine.h"

int main(int argc, char** argv) {
  if (argc != 5) return 100001;
  const std::string path = argv[1];
  const int tag = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  // OpenTable fails at once while the other writer is inside an append; the
  // test's writer keeps trying for a while, as a caller may.
  const char* alias = "安装日志";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!uninstall_log::OpenTable(path, alias)) {
    if (std::chrono::steady_clock::now() > deadline) return 100000;
    Sleep(1);
  }
  uninstall_log::SelectTable(alias);
  // Both writers start appending together, once both have the table open.
  const std::string name = argv[4];
  HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, (name + "_ready").c_str());
  HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, (name + "_go").c_str());
  if (!ready || !go) return 100002;
  ReleaseSemaphore(ready, 1, nullptr);
  WaitForSingleObject(go, 30000);
  CloseHandle(ready);
  CloseHandle(go);
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t n = uninstall_log::RecordCount();
    if (uninstall_log::AddRecord({n + 1, "P" + std::to_string(tag) + "-" + std::to_string(i), tag})) ++appended;
  }
  uninstall_log::CloseTable(alias);
  return appended;
}
