#pragma once
// The OS error behind a failed call, as a number and as words for a log.
#include <cstdint>
#include <string>

namespace platform {

// The calling thread's last OS error (GetLastError).
uint32_t last_os_error();

// "系统错误 <code>：<the system's message>" for an OS error code, the message
// in the ANSI code page without its line break; "系统错误 <code>" when the
// system has no message for it.
std::string os_error_text(uint32_t code);

}  // namespace platform
