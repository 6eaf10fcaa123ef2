#include "platform/text_log.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/inside_folder.h"
#include "platform/integer_text.h"
#include "platform/log_path.h"
#include "platform/os_error.h"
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

// True when the path as given, in its long form (an 8.3 name such as
// "C:\PROGRA~1" spelled out: the file exists, it was just opened), and the
// handle's real place are one text, but for the case of letters (and '/' for
// a backslash).
bool names_same_file(const std::string& given, const std::wstring& real) {
  wchar_t full[MAX_PATH * 2], long_form[MAX_PATH * 2];
  const DWORD size = sizeof full / sizeof full[0];
  const DWORD n = GetFullPathNameW(wide_name(given).c_str(), size, full, nullptr);
  if (n == 0 || n >= size || real.empty()) return false;
  const DWORD m = GetLongPathNameW(full, long_form, size);
  if (m == 0 || m >= size) return false;
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, long_form, static_cast<int>(m), real.data(),
                        static_cast<int>(real.size())) == CSTR_EQUAL;
}

bool write_all(HANDLE h, const std::string& bytes) {
  DWORD wrote = 0;
  return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
}

// Why the opened log may not be written, read through its handle: a link or
// folder, a file with more than one name, or one that really lies elsewhere
// than path says (a folder on the way became a link after the levels were
// looked at); empty when it may.
std::string handle_problem(HANDLE h, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(h, &info)) return "无法读取文件信息";
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
    return "日志文件本身是链接或文件夹";
  if (info.nNumberOfLinks > 1) return "日志文件有多个硬链接";
  if (!names_same_file(path, real_place_of_handle(h))) return "日志文件的实际位置与路径不同";
  return std::string();
}

// A refusal: the reason traced and told, ERROR_ACCESS_DENIED as the error.
bool refuse(const std::string& path, const std::string& why, uint32_t* os_error, std::string* refusal) {
  trace_failure("打开日志文件", path, why);
  if (refusal) *refusal = why;
  if (os_error) *os_error = ERROR_ACCESS_DENIED;
  return false;
}

}  // namespace

namespace {

// Removes the file through the handle that made it (the handle asked for
// delete access in the creating call); it goes when the handle is closed.
void remove_through(HANDLE h) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// Opens path as the log, made when missing, without following a link in the
// last component, with delete access in the same call, and checks it through
// the handle. INVALID_HANDLE_VALUE on a refusal or failure: a file this call
// made is removed again through the same handle. *created tells whether it
// did make it.
HANDLE open_checked(const std::string& path, uint32_t* os_error, std::string* refusal, bool* created) {
  if (refusal) refusal->clear();
  const std::string problem = log_path_problem(path);
  if (!problem.empty()) {
    refuse(path, problem, os_error, refusal);
    return INVALID_HANDLE_VALUE;
  }
  // Nothing is deleted first: an existing log is opened (a link in the last
  // component as itself, not what it points to), checked through the handle
  // and only then emptied. Others may read the log while it is written.
  // Every sharing allowed: the handle that writes is opened from this one
  // while it is still open (see TextLog::open).
  HANDLE h = CreateFileW(wide_name(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    trace_os_failure("CreateFileW", path, error);
    if (os_error) *os_error = error;
    if (refusal) *refusal = "无法创建日志文件（" + os_error_text(error) + "）";
    return INVALID_HANDLE_VALUE;
  }
  *created = GetLastError() != ERROR_ALREADY_EXISTS;
  const std::string why = handle_problem(h, path);
  if (!why.empty()) {
    if (*created) remove_through(h);
    CloseHandle(h);
    refuse(path, why, os_error, refusal);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

std::string log_file_problem(const std::string& path) {
  std::string refusal;
  bool created = false;
  HANDLE h = open_checked(path, nullptr, &refusal, &created);
  if (h == INVALID_HANDLE_VALUE) return refusal.empty() ? "无法打开日志文件" : refusal;
  // Left as it was: a file made only to be checked goes again.
  if (created) remove_through(h);
  CloseHandle(h);
  return std::string();
}

TextLog::~TextLog() { close(); }

bool TextLog::open(const std::string& path, uint32_t* os_error, std::string* refusal) {
  close();
  bool created = false;
  HANDLE checked = open_checked(path, os_error, refusal, &created);
  if (checked == INVALID_HANDLE_VALUE) return false;
  // The log is written through a second handle to the checked file, without
  // delete access, so readers that do not share deletion may open it.
  HANDLE h = ReOpenFile(checked, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    trace_os_failure("ReOpenFile", path, error);
    if (os_error) *os_error = error;
    if (created) remove_through(checked);
    CloseHandle(checked);
    return false;
  }
  CloseHandle(checked);
  if (!SetEndOfFile(h) || !write_all(h, "\xEF\xBB\xBF")) {
    const DWORD error = GetLastError();
    trace_os_failure("WriteFile", path, error);
    if (os_error) *os_error = error;
    CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool TextLog::open_to_append(const std::string& path, uint32_t* os_error, std::string* refusal) {
  close();
  if (refusal) refusal->clear();
  const std::string problem = log_path_problem(path);
  if (!problem.empty()) return refuse(path, problem, os_error, refusal);
  // The link itself is opened, never what it points to; then refused.
  HANDLE h = CreateFileW(wide_name(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return open(path, os_error, refusal);
    trace_os_failure("CreateFileW", path, error);
    if (os_error) *os_error = error;
    return false;
  }
  const std::string why = handle_problem(h, path);
  if (!why.empty()) {
    CloseHandle(h);
    return refuse(path, why, os_error, refusal);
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

