#include "platform/step_times.h"

#include <windows.h>

namespace platform {

namespace {

enum class State { Unknown, Off, On };
State g_state = State::Unknown;
HANDLE g_file = INVALID_HANDLE_VALUE;
LARGE_INTEGER g_frequency;

void open_when_asked() {
  g_state = State::Off;
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"SETUP_STEP_TIMES", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || !QueryPerformanceFrequency(&g_frequency)) return;
  // A new file only: the setup runs elevated, and a name in its environment
  // must not make it add lines to a file that already exists.
  g_file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_file != INVALID_HANDLE_VALUE) g_state = State::On;
}

}  // namespace

void mark_step(const char* step) {
  if (g_state == State::Off) return;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  if (g_state == State::Unknown) open_when_asked();
  if (g_state != State::On) return;
  const unsigned long long count = static_cast<unsigned long long>(now.QuadPart);
  const unsigned long long frequency = static_cast<unsigned long long>(g_frequency.QuadPart);
  unsigned long long us = count / frequency * 1000000ULL + count % frequency * 1000000ULL / frequency;
  char line[96];
  int length = 0;
  while (*step && length < 64) line[length++] = *step++;
  line[length++] = ' ';
  char digits[24];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + us % 10);
    us /= 10;
  } while (us);
  while (d) line[length++] = digits[--d];
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(g_file, line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace platform
