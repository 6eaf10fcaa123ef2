#pragma once
// The OS error behind a failed call, as a number and as words for a log.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The calling thread's last OS error (GetLastError).
uint32_t last_os_error();

// Sets the calling thread's last OS error (SetLastError): 0 after a failure
// that no OS call caused, such as damaged data.
void set_last_os_error(uint32_t code);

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

// Sets the sink; nullptr for none. Any thread, any time: a line traced
// meanwhile goes to the old sink or the new one.
void set_os_failure_sink(OsFailureSink sink);

// Keeps every line traced from now on, from any thread, in the order traced,
// instead of telling a sink: for a program that may open its log only later.
void hold_os_failures();

// Ends the holding: sink gets the lines traced from now on, and the lines
// held until now are returned (once; empty when nothing was held).
std::vector<std::string> take_held_os_failures(OsFailureSink sink);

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
