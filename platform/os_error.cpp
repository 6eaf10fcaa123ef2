#include "platform/os_error.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

uint32_t last_os_error() { return GetLastError(); }

std::string os_error_text(uint32_t code) {
  std::string out = "系统错误 " + std::to_string(code);
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (n > 0 && message) {
    std::string text = gbk_text(std::wstring(message, n));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty()) out += "：" + text;
  }
  if (message) LocalFree(message);
  return out;
}

namespace {
OsFailureSink g_sink = nullptr;
}  // namespace

void set_os_failure_sink(OsFailureSink sink) { g_sink = sink; }

void trace_failure(const char* call, const std::string& subject, const std::string& cause) {
  const DWORD kept = GetLastError();
  const std::string line = std::string(call) + " 失败：" + subject + "（" + cause + "）";
  OutputDebugStringW(wide_text(line + "\n").c_str());
  if (OsFailureSink sink = g_sink) sink(line);
  SetLastError(kept);
}

void trace_os_failure(const char* call, const std::string& subject, uint32_t code) {
  const DWORD kept = GetLastError();  // FormatMessageA may change it
  const std::string cause = os_error_text(code);
  SetLastError(kept);
  trace_failure(call, subject, cause);
}

}  // namespace platform
