#pragma once
// The OS error behind a failed call, as a number and as words for a log.
#include <cstdint>
#include <string>

namespace platform {

// The calling thread's last OS error (GetLastError).
uint32_t last_os_error();

// "系统错误 <code>：<the system's message>" for an OS error code, the message
// without its line break; "系统错误 <code>" when the
// system has no message for it. The code is decimal, an HRESULT too (the
// system's message says what it is). The message in GBK, a character GBK
// cannot hold as '?'.
std::string os_error_text(uint32_t code);

}  // namespace platform

namespace platform {

// Where a failed OS call is told, besides the debugger's output: a log the
// program opened (the /LOG= file), or nothing. Called on the failing thread.
using OsFailureSink = void (*)(const std::string& line);

// Sets the sink; nullptr for none. Set once at start-up, before any thread
// but the interface thread runs.
void set_os_failure_sink(OsFailureSink sink);

// Records a failed OS call where it happened, as SQLite's winLogError does:
// "<call> 失败：<subject>（系统错误 <code>：<message>）" goes to
// OutputDebugStringW and to the sink. subject names what the call was about
// (a path, an archive entry, a command line). Costs nothing unless a call
// failed. Never shown to the user; the wizard's messages stay as they are.
// The thread's last OS error is left as it was.
void trace_os_failure(const char* call, const std::string& subject, uint32_t code);

// The same for a failure that is no OS error (an archive entry whose data are
// wrong, a path refused before any call): "<call> 失败：<subject>（<cause>）".
void trace_failure(const char* call, const std::string& subject, const std::string& cause);

}  // namespace platform
