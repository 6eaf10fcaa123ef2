#include "platform/durable_file.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

AppendOnlyFile::~AppendOnlyFile() { close(); }

bool AppendOnlyFile::create(const std::string& path, uint32_t* os_error) {
  close();
  HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    trace_os_failure("CreateFileW", path, error);
    if (os_error) *os_error = error;
    SetLastError(error);
    return false;
  }
  handle_ = h;
  path_ = path;
  return true;
}

bool AppendOnlyFile::append(const std::string& bytes) {
  if (!handle_) return false;
  DWORD wrote = 0;
  if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || wrote != bytes.size()) {
    trace_os_failure("WriteFile", path_, GetLastError());
    return false;
  }
  if (!FlushFileBuffers(handle_)) {
    trace_os_failure("FlushFileBuffers", path_, GetLastError());
    return false;
  }
  return true;
}

void AppendOnlyFile::close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

ReleasedRead read_released_file(const std::string& path, std::string* bytes) {
  HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return ReleasedRead::kHeld;
    trace_os_failure("CreateFileW", path, error);
    SetLastError(error);
    return ReleasedRead::kFailed;
  }
  bytes->clear();
  char buffer[65536];
  DWORD got = 0;
  bool ok;
  while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) bytes->append(buffer, got);
  const DWORD error = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (ok) return ReleasedRead::kRead;
  trace_os_failure("ReadFile", path, error);
  SetLastError(error);
  return ReleasedRead::kFailed;
}

bool replace_file_in_one_step(const std::string& from, const std::string& to, uint32_t* os_error) {
  if (MoveFileExW(wide_name(from).c_str(), wide_name(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = GetLastError();
  trace_os_failure("MoveFileExW", from + " → " + to, error);
  if (os_error) *os_error = error;
  SetLastError(error);
  return false;
}

}  // namespace platform
