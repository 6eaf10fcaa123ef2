// How long the interface thread spends in each message it handles, for the
// page-5 benchmark (bench/install). When the environment variable
// SETUP_HANDLER_TIMES names a file that does not exist yet, every timed span
// appends one line "<what> <message> <control id> <depth> <start µs> <µs>",
// the times from the performance counter (one clock for every process, so
// the benchmark sets them against its own probe's answers). Depth 0 is a
// span the message loop or a sent message started; deeper ones are parts of
// it. Without the variable, or when the file exists, a span tests a flag.
#include <windows.h>

#include "platform/ui/toolkit_internal.h"

namespace platform::ui {
namespace {

HANDLE g_file = INVALID_HANDLE_VALUE;  // set once on the interface thread
LARGE_INTEGER g_frequency;
int g_depth = 0;

unsigned long long microseconds(LONGLONG count) {
  const auto c = static_cast<unsigned long long>(count);
  const auto f = static_cast<unsigned long long>(g_frequency.QuadPart);
  return c / f * 1000000ULL + c % f * 1000000ULL / f;
}

// Appends the decimal digits of v to line at *length.
void put_number(char* line, int* length, unsigned long long v) {
  char digits[24];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (d) line[(*length)++] = digits[--d];
}

}  // namespace

void open_handler_times() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"SETUP_HANDLER_TIMES", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || !QueryPerformanceFrequency(&g_frequency)) return;
  // A new file only: the setup runs elevated, and a name in its environment
  // must not make it add lines to a file that already exists.
  g_file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HandlerSpan::HandlerSpan(const char* what, unsigned message, int id) {
  if (!what || g_file == INVALID_HANDLE_VALUE || !on_interface_thread()) return;
  what_ = what;
  message_ = message;
  id_ = id;
  depth_ = g_depth++;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  start_ = now.QuadPart;
}

HandlerSpan::~HandlerSpan() {
  if (!what_) return;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  --g_depth;
  char line[128];
  int length = 0;
  for (const char* w = what_; *w && length < 40; ++w) line[length++] = *w;
  line[length++] = ' ';
  put_number(line, &length, message_);
  line[length++] = ' ';
  if (id_ < 0) line[length++] = '-';
  put_number(line, &length, static_cast<unsigned long long>(id_ < 0 ? -static_cast<long long>(id_) : id_));
  line[length++] = ' ';
  put_number(line, &length, static_cast<unsigned long long>(depth_));
  line[length++] = ' ';
  put_number(line, &length, microseconds(start_));
  line[length++] = ' ';
  put_number(line, &length, microseconds(now.QuadPart) - microseconds(start_));
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(g_file, line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace platform::ui
