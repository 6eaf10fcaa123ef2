#include "platform/os_error.h"

#include <windows.h>

namespace platform {

uint32_t last_os_error() { return GetLastError(); }

std::string os_error_text(uint32_t code) {
  std::string out = "系统错误 " + std::to_string(code);
  char* message = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
  if (n > 0 && message) {
    std::string text(message, n);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty()) out += "：" + text;
  }
  if (message) LocalFree(message);
  return out;
}

}  // namespace platform
