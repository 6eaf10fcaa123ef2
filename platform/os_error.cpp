/*
 * Turns OS error codes into log text and sends failure lines to OutputDebugStringW and then either
 * to a sink or to a held list, with sink and list guarded by one lock. A program can hold lines
 * with hold_os_failures until its log is open, then take them with take_held_os_failures, which
 * also installs the sink. Tracing leaves the thread's last error as it found it.
 */
#include "platform/os_error.h"

#include <windows.h>

#include <mutex>

#include "platform/sync.h"
#include "platform/wide_text.h"

namespace platform {

uint32_t last_os_error() { return GetLastError(); }

void set_last_os_error(uint32_t code) { SetLastError(code); }

std::string os_error_text(uint32_t code) {
  std::string out = "系统错误 " + std::to_string(code);
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (n > 0 && message) {
    // Trailing CR, LF and spaces are cut from the message; if nothing remains, only the code is
    // given.
    std::string text = gbk_text(std::wstring(message, n));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty()) out += "：" + text;
  }
  // The buffer was allocated by FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER), so it is freed
  // with LocalFree.
  if (message) LocalFree(message);
  return out;
}

namespace {
// The sink, the holding and the held lines: traced on any thread.
ExclusiveLock g_sink_lock;
OsFailureSink g_sink = nullptr;
bool g_holding = false;
std::vector<std::string>* g_held = nullptr;  // made when first needed, never freed
}  // namespace

void set_os_failure_sink(OsFailureSink sink) {
  std::lock_guard<ExclusiveLock> hold(g_sink_lock);
  g_sink = sink;
  // Setting a sink ends any holding, but lines held before stay in g_held until
  // take_held_os_failures is called.
  g_holding = false;
}

void hold_os_failures() {
  std::lock_guard<ExclusiveLock> hold(g_sink_lock);
  g_holding = true;
}

std::vector<std::string> take_held_os_failures(OsFailureSink sink) {
  std::vector<std::string> held;
  std::lock_guard<ExclusiveLock> hold(g_sink_lock);
  if (g_held) held.swap(*g_held);
  g_sink = sink;
  g_holding = false;
  return held;
}

void trace_failure(const char* call, const std::string& subject, const std::string& cause) {
  // The last error is saved here and restored at the end, because the debug output, the list
  // growth and the sink may change it.
  const DWORD kept = GetLastError();
  const std::string line = std::string(call) + " 失败：" + subject + "（" + cause + "）";
  OutputDebugStringW(wide_text(line + "\n").c_str());
  OsFailureSink sink = nullptr;
  {
    std::lock_guard<ExclusiveLock> hold(g_sink_lock);
    if (g_holding) {
      if (!g_held) g_held = new std::vector<std::string>();
      g_held->push_back(line);
    } else {
      sink = g_sink;
    }
  }
  // Outside the lock: a sink may trace again.
  if (sink) sink(line);
  SetLastError(kept);
}

void trace_os_failure(const char* call, const std::string& subject, uint32_t code) {
  const DWORD kept = GetLastError();  // FormatMessageA may change it
  const std::string cause = os_error_text(code);
  SetLastError(kept);
  trace_failure(call, subject, cause);
}

}  // namespace platform
