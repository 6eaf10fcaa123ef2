#include "platform/table_file.h"

#include <windows.h>
#include <oleauto.h>

#include "platform/integer_text.h"
#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

HANDLE H(void* h) { return static_cast<HANDLE>(h); }

OVERLAPPED At(int64_t offset) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return ov;
}

// The handle, or nullptr after tracing the failed CreateFileW with its path.
void* Opened(HANDLE h, const std::string& path) {
  if (h != INVALID_HANDLE_VALUE) return h;
  trace_os_failure("CreateFileW", path, GetLastError());
  return nullptr;
}

// Traces the call on an open table file that just failed, naming the file
// (asked of the handle only now, so success costs nothing); false. The
// thread's last error stays the call's.
bool traced(const char* call, HANDLE h) {
  const DWORD error = GetLastError();
  wchar_t path[MAX_PATH * 2];
  const DWORD n = GetFinalPathNameByHandleW(h, path, MAX_PATH * 2, VOLUME_NAME_DOS);
  trace_os_failure(call, n > 0 && n < MAX_PATH * 2 ? gbk_text(std::wstring(path, n)) : std::string(), error);
  SetLastError(error);
  return false;
}

}  // namespace

TableFile::~TableFile() { Close(); }

TableFile::TableFile(TableFile&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

TableFile& TableFile::operator=(TableFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool TableFile::CreateExclusive(const std::string& path) {
  Close();
  handle_ = Opened(CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                   path);
  return handle_ != nullptr;
}

bool TableFile::OpenShared(const std::string& path) {
  Close();
  handle_ = Opened(CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                   path);
  return handle_ != nullptr;
}

void TableFile::Close() {
  if (handle_) CloseHandle(H(handle_));
  handle_ = nullptr;
}

bool TableFile::is_open() const { return handle_ != nullptr; }

int64_t TableFile::ReadAt(int64_t offset, void* data, uint32_t size) {
  if (!handle_ || offset < 0) return -1;
  OVERLAPPED ov = At(offset);
  DWORD got = 0;
  if (!ReadFile(H(handle_), data, size, &got, &ov)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    traced("ReadFile", H(handle_));
    return -1;
  }
  return got;
}

bool TableFile::WriteAt(int64_t offset, const void* data, uint32_t size) {
  if (!handle_ || offset < 0) return false;
  OVERLAPPED ov = At(offset);
  DWORD put = 0;
  return (WriteFile(H(handle_), data, size, &put, &ov) && put == size) || traced("WriteFile", H(handle_));
}

int64_t TableFile::Size() {
  LARGE_INTEGER size;
  if (!handle_ || !GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

bool TableFile::SetLength(int64_t length) {
  if (!handle_ || length < 0) return false;
  LARGE_INTEGER pos;
  pos.QuadPart = length;
  return (SetFilePointerEx(H(handle_), pos, nullptr, FILE_BEGIN) && SetEndOfFile(H(handle_))) ||
         traced("SetEndOfFile", H(handle_));
}

LockResult TableFile::TryLock(int64_t offset, int64_t length) {
  if (!handle_ || offset < 0 || length <= 0) return LockResult::kFailed;
  OVERLAPPED ov = At(offset);
  const uint64_t len = static_cast<uint64_t>(length);
  if (LockFileEx(H(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 static_cast<DWORD>(len & 0xFFFFFFFFu), static_cast<DWORD>(len >> 32), &ov))
    return LockResult::kLocked;
  DWORD err = GetLastError();
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION) return LockResult::kConflict;
  traced("LockFileEx", H(handle_));
  return LockResult::kFailed;
}

bool TableFile::Unlock(int64_t offset, int64_t length) {
  if (!handle_ || offset < 0 || length <= 0) return false;
  OVERLAPPED ov = At(offset);
  const uint64_t len = static_cast<uint64_t>(length);
  return UnlockFileEx(H(handle_), 0, static_cast<DWORD>(len & 0xFFFFFFFFu), static_cast<DWORD>(len >> 32), &ov);
}

std::string FullPathName(const std::string& path) {
  wchar_t buf[MAX_PATH];
  DWORD n = GetFullPathNameW(wide_name(path).c_str(), MAX_PATH, buf, nullptr);
  std::string full;
  // The same MAX_PATH bound on the GBK bytes as on the characters.
  if (n == 0 || n >= MAX_PATH || !wide_to_gbk(buf, n, &full) || full.size() >= MAX_PATH) return "";
  return full;
}

void SleepMilliseconds(unsigned ms) { Sleep(ms); }

uint64_t MillisecondsSinceStart() { return GetTickCount64(); }

double LocalTimeAsOleDate() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wMilliseconds = 0;
  double date = 0;
  if (!SystemTimeToVariantTime(&st, &date)) return 0;
  return date;
}

std::string OleDateText(double ole_date) {
  SYSTEMTIME st;
  if (!VariantTimeToSystemTime(ole_date, &st)) return "";
  return decimal_text(st.wYear, 4) + "-" + decimal_text(st.wMonth, 2) + "-" + decimal_text(st.wDay, 2) + " " +
         decimal_text(st.wHour, 2) + ":" + decimal_text(st.wMinute, 2) + ":" + decimal_text(st.wSecond, 2);
}

}  // namespace platform
