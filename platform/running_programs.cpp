#include "platform/running_programs.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/os_error.h"

namespace platform {

std::vector<RunningProgram> running_programs() {
  std::vector<RunningProgram> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    trace_os_failure("CreateToolhelp32Snapshot", "", GetLastError());
    return out;
  }
  const DWORD own = GetCurrentProcessId();
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == own || entry.th32ProcessID == 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    char path[MAX_PATH * 2];
    DWORD size = sizeof path;
    if (QueryFullProcessImageNameA(process, 0, path, &size)) out.push_back({entry.th32ProcessID, entry.szExeFile, std::string(path, size)});
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return out;
}

}  // namespace platform
