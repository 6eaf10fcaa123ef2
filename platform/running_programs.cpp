#include "platform/running_programs.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

std::vector<RunningProgram> running_programs() {
  std::vector<RunningProgram> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    trace_os_failure("CreateToolhelp32Snapshot", "", GetLastError());
    return out;
  }
  const DWORD own = GetCurrentProcessId();
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == own || entry.th32ProcessID == 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    // The names as GBK texts, a character without a GBK form as '?' (such a
    // path lies in no folder the setup could be given).
    wchar_t path[MAX_PATH * 2];
    DWORD size = sizeof path / sizeof path[0];
    if (QueryFullProcessImageNameW(process, 0, path, &size))
      out.push_back({entry.th32ProcessID, gbk_text(entry.szExeFile), gbk_text(std::wstring(path, size))});
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return out;
}

}  // namespace platform
