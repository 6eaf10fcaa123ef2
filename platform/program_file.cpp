#include "platform/program_file.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "platform/os_error.h"
#include "platform/sync.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr uint32_t kPiece = 64 * 1024;

HANDLE as_handle(void* handle) { return handle ? static_cast<HANDLE>(handle) : INVALID_HANDLE_VALUE; }

// The zero-terminated path in GBK for a trace; characters GBK lacks become
// '?'.
std::string ansi_text(const wchar_t* path) { return gbk_text(path); }

// The running program's file name at any length: GetModuleFileNameW cuts a
// name that does not fit its buffer and returns the buffer's size (Windows XP
// without an error), so a name that fills the buffer is asked for again with
// one that holds the longest path there is.
std::vector<wchar_t> module_file_name() {
  for (DWORD capacity : {DWORD{MAX_PATH + 1}, DWORD{32768 + 1}}) {
    std::vector<wchar_t> buffer(capacity);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
    if (length == 0) {
      trace_os_failure("GetModuleFileNameW", "", GetLastError());
      return std::vector<wchar_t>();
    }
    if (length < capacity) {
      buffer.resize(length + 1);
      buffer[length] = L'\0';
      return buffer;
    }
  }
  trace_failure("GetModuleFileNameW", "", "程序文件名比任何路径都长");
  return std::vector<wchar_t>();
}

ReadOnlyFile g_own_file;
bool g_own_file_open = false;
Once g_own_file_once;

void open_own_file() {
  const std::vector<wchar_t> name = module_file_name();
  g_own_file_open = !name.empty() && g_own_file.open(extended_length_path(name.data()).data());
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_) CloseHandle(as_handle(handle_));
}

bool ReadOnlyFile::open(const wchar_t* path) {
  if (handle_) CloseHandle(as_handle(handle_));
  handle_ = nullptr;
  size_ = 0;
  path_text_ = ansi_text(path);
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    trace_os_failure("CreateFileW", path_text_, GetLastError());
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    const DWORD error = GetLastError();
    trace_os_failure("GetFileSizeEx", path_text_, error);
    CloseHandle(file);
    SetLastError(error);
    return false;
  }
  handle_ = file;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool ReadOnlyFile::read_at(uint64_t offset, void* buffer, uint32_t count) const {
  if (!handle_) {
    trace_os_failure("ReadFile", path_text_, ERROR_INVALID_HANDLE);
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  auto* at = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // An offset in the OVERLAPPED of a synchronous handle: the read starts
    // there and returns when done; no shared file pointer to race on.
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(as_handle(handle_), at, count, &got, &where)) {
      trace_os_failure("ReadFile", path_text_, GetLastError());
      return false;
    }
    if (got == 0) {
      trace_os_failure("ReadFile", path_text_, ERROR_HANDLE_EOF);
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    at += got;
    offset += got;
    count -= got;
  }
  return true;
}

bool ReadOnlyFile::read_range(uint64_t offset, uint64_t length,
                              const std::function<bool(const uint8_t*, uint32_t)>& take) const {
  std::vector<uint8_t> buffer(length < kPiece ? static_cast<size_t>(length) : kPiece);
  while (length > 0) {
    const uint32_t piece = length < kPiece ? static_cast<uint32_t>(length) : kPiece;
    if (!read_at(offset, buffer.data(), piece) || !take(buffer.data(), piece)) return false;
    offset += piece;
    length -= piece;
  }
  return true;
}

namespace {

// A new file at path (CREATE_NEW) with what fill writes into it: false when
// the file's CreateFileW, WriteFile or CloseHandle fails (traced, the last
// error the failed call's) or fill stopped.
bool write_new_file_with(const std::string& path, const std::function<bool(const ReadOnlyFile::Writer&)>& fill) {
  if (path.empty()) {
    trace_failure("CreateFileW", path, "没有路径");
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Traces the output file's call that failed; false, the last error kept.
  auto failed = [&](const char* call) {
    trace_os_failure(call, path, GetLastError());
    return false;
  };
  // New only: a file planted in advance (and kept by its owner) or a link
  // is never written through.
  HANDLE out =
      CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return failed("CreateFileW");
  const ReadOnlyFile::Writer write = [&](const uint8_t* data, uint32_t count) {
    DWORD wrote = 0;
    return (WriteFile(out, data, count, &wrote, nullptr) && wrote == count) || failed("WriteFile");
  };
  bool ok = fill(write);
  const DWORD error = GetLastError();
  if (!CloseHandle(out)) return failed("CloseHandle");
  SetLastError(error);
  return ok;
}

}  // namespace

bool ReadOnlyFile::copy_range_to_file(uint64_t offset, uint64_t length, const std::string& path,
                                      const PieceFilter& filter) const {
  return write_new_file_with(path, [&](const Writer& write) {
    return read_range(offset, length, [&](const uint8_t* data, uint32_t count) {
      return filter ? filter(data, count, write) : write(data, count);
    });
  });
}

bool write_new_file(const std::string& path, const uint8_t* data, size_t size) {
  return write_new_file_with(path, [&](const ReadOnlyFile::Writer& write) {
    // In pieces a 32-bit WriteFile count always holds.
    constexpr size_t kMostAtOnce = size_t{1} << 30;
    for (size_t done = 0; done < size;) {
      const size_t piece = size - done < kMostAtOnce ? size - done : kMostAtOnce;
      if (!write(data + done, static_cast<uint32_t>(piece))) return false;
      done += piece;
    }
    return true;
  });
}

const ReadOnlyFile* own_program_file() {
  g_own_file_once.call(open_own_file);
  return g_own_file_open ? &g_own_file : nullptr;
}

std::vector<wchar_t> extended_length_path(const wchar_t* path) {
  const size_t length = wcslen(path);
  const wchar_t* prefix = L"";
  const wchar_t* rest = path;
  if (length >= MAX_PATH && wcsncmp(path, L"\\\\?\\", 4) != 0 && wcsncmp(path, L"\\\\.\\", 4) != 0) {
    if (wcsncmp(path, L"\\\\", 2) == 0) {
      prefix = L"\\\\?\\UNC\\";
      rest = path + 2;
    } else {
      prefix = L"\\\\?\\";
    }
  }
  std::vector<wchar_t> out(prefix, prefix + wcslen(prefix));
  out.insert(out.end(), rest, path + length + 1);  // with the terminating zero
  return out;
}

}  // namespace platform
