#include "platform/times_file.h"

#include <windows.h>

namespace platform {

TimesFile TimesFile::open_named_by(const wchar_t* variable) {
  TimesFile file;
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(variable, path, MAX_PATH);
  LARGE_INTEGER frequency;
  if (n == 0 || n >= MAX_PATH || !QueryPerformanceFrequency(&frequency)) return file;
  HANDLE handle =
      CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return file;
  file.handle_ = handle;
  file.frequency_ = frequency.QuadPart;
  return file;
}

unsigned long long TimesFile::microseconds(long long counter) const {
  const auto c = static_cast<unsigned long long>(counter);
  const auto f = static_cast<unsigned long long>(frequency_);
  return c / f * 1000000ULL + c % f * 1000000ULL / f;
}

long long TimesFile::now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

// Room is always kept for the newline write() adds.
void TimesLine::put(char c) {
  if (length_ < static_cast<int>(sizeof text_) - 1) text_[length_++] = c;
}

void TimesLine::separate() {
  if (length_ > 0) put(' ');
}

void TimesLine::put_digits(unsigned long long value) {
  char digits[24];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (d) put(digits[--d]);
}

TimesLine& TimesLine::word(const char* text, int longest) {
  separate();
  for (int i = 0; text[i] && i < longest; ++i) put(text[i]);
  return *this;
}

TimesLine& TimesLine::number(unsigned long long value) {
  separate();
  put_digits(value);
  return *this;
}

TimesLine& TimesLine::signed_number(long long value) {
  separate();
  if (value < 0) put('-');
  put_digits(value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  return *this;
}

void TimesLine::write(const TimesFile& file) {
  text_[length_++] = '\n';
  DWORD written = 0;
  if (file.is_open()) WriteFile(file.handle_, text_, static_cast<DWORD>(length_), &written, nullptr);
}

}  // namespace platform
