#include "platform/text_log.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/integer_text.h"
#include "platform/sync.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// One lock for every log: lines of two threads never interleave.
ExclusiveLock g_log_lock;

HANDLE as_handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  const int wide_count = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide_count <= 0) return std::string();
  std::vector<wchar_t> wide(static_cast<size_t>(wide_count));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &wide[0], wide_count);
  const int count = WideCharToMultiByte(to, 0, wide.data(), wide_count, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return std::string();
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wide_count, &out[0], count, nullptr, nullptr);
  return out;
}

bool write_all(HANDLE h, const std::string& bytes) {
  DWORD wrote = 0;
  return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
}

}  // namespace

TextLog::~TextLog() { close(); }

bool TextLog::open(const std::string& path, uint32_t* os_error) {
  close();
  // An existing file or link goes first and the log is made new: a link
  // planted where an elevated run writes its log is removed, never followed.
  const std::wstring wide_path = wide_name(path);
  DeleteFileW(wide_path.c_str());
  // Others may read the log while it is written (an admin's tail).
  HANDLE h = CreateFileW(wide_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (os_error) *os_error = GetLastError();
    return false;
  }
  if (!write_all(h, "\xEF\xBB\xBF")) {
    if (os_error) *os_error = GetLastError();
    CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

void TextLog::line(const std::string& text) {
  std::lock_guard<ExclusiveLock> guard(g_log_lock);
  if (!handle_) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  const std::string stamp = decimal_text(t.wYear, 4) + "-" + decimal_text(t.wMonth, 2) + "-" +
                            decimal_text(t.wDay, 2) + " " + decimal_text(t.wHour, 2) + ":" +
                            decimal_text(t.wMinute, 2) + ":" + decimal_text(t.wSecond, 2) + "." +
                            decimal_text(t.wMilliseconds, 3) + "  ";
  std::string one_line = text;
  for (char& c : one_line)
    if (c == '\r' || c == '\n') c = ' ';
  write_all(as_handle(handle_), stamp + ansi_to_utf8(one_line) + "\r\n");
}

void TextLog::close() {
  std::lock_guard<ExclusiveLock> guard(g_log_lock);
  if (!handle_) return;
  CloseHandle(as_handle(handle_));
  handle_ = 0;
}

std::string ansi_to_utf8(const std::string& text) { return convert(text, 936, CP_UTF8); }

}  // namespace platform

